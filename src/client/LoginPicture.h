// The login window's picture: the window has no frame, so this picture is its whole face.
// Painted at run time (our own design), 550x389, with a dark area on the right where the
// code edit, the check box and the buttons lie.
#pragma once

#include <QImage>

QImage MakeLoginPicture();
