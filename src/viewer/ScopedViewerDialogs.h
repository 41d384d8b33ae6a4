#pragma once

namespace viewer
{

class ViewerDialogs;

// While alive, the viewer asks the given dialogs instead of the real ones.
class ScopedViewerDialogs final
{
public:
    explicit ScopedViewerDialogs(ViewerDialogs &dialogs);
    ~ScopedViewerDialogs();
    ScopedViewerDialogs(const ScopedViewerDialogs &) = delete;
    ScopedViewerDialogs &operator=(const ScopedViewerDialogs &) = delete;

private:
    ViewerDialogs *m_previous;
};

} // namespace viewer
