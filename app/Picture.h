#pragma once

#include <QPixmap>

namespace m47 {

// The program's picture, drawn rather than stored: an instrument on its tripod and the program's
// name beside it, `height` pixels high. With `withName` false only the instrument is drawn (the
// window icon).
QPixmap programPicture(int height, bool withName = true);

} // namespace m47
