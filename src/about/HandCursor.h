#pragma once

#include <QCursor>

// The About window's own pointer over a link: a 32 x 32 two-colour hand with the index
// finger up; its hot spot is the fingertip (column 5, row 0).
QCursor handCursor();
