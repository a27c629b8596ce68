// The client's own pictures, painted at run time (our own design, nothing from elsewhere).
#pragma once

#include <QImage>

// The login window's face, 550x389: the window has no frame, so this picture is all the member sees
// of it; the dark panel on the right carries the code edit, the check box and the buttons.
QImage MakeLoginPicture();

// The main window's background: a blue band with the program's name above the white area where the
// form buttons stand.
QImage MakeMainBackground(int width, int height);
