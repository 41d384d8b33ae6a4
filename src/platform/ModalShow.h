#pragma once

#include "ScopedValue.h"

#include <functional>

class QDialog;

namespace platform
{

// Shows a window modally and returns when it has been closed.
void showModal(QDialog &dialog);

// While alive, windows are handed to the given function instead, which may show them
// modelessly so that a test can work with them and close them itself.
using ModalShowHandler = std::function<void(QDialog &dialog)>;
class ScopedModalShowFake : public ScopedValue<ModalShowHandler>
{
public:
    explicit ScopedModalShowFake(ModalShowHandler handler);
};

} // namespace platform
