#pragma once

class QAction;

namespace viewer
{

// The viewer's commands; each action's objectName is its member's name.
struct ViewerActions {
    QAction *firstPage = nullptr;
    QAction *previousPage = nullptr;
    QAction *nextPage = nullptr;
    QAction *lastPage = nullptr;
    QAction *zoomIn = nullptr;
    QAction *zoomOut = nullptr;
    QAction *fitWidth = nullptr;
    QAction *fitPage = nullptr;
    QAction *find = nullptr;
    QAction *findNext = nullptr;
    QAction *findPrevious = nullptr;
    QAction *print = nullptr;
    QAction *exportPdf = nullptr;
    QAction *refresh = nullptr;
    QAction *groups = nullptr;
    QAction *goToPage = nullptr; // puts the keyboard in the page box
};

} // namespace viewer
