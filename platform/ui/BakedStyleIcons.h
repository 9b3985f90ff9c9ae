#pragma once

#include <QStyle>

#include <cstdint>

class QIcon;

namespace ui {

/// One picture of a style icon, decoded when the program was built (ARGB32, premultiplied). The
/// picture the style gives for a size can be smaller than the size (15 x 16 for 16, say).
struct BakedStylePicture {
    QStyle::StandardPixmap icon;
    int size;
    int width;
    int height;
    const std::uint32_t* pixels;
};

/// The style's standard icon, from the pictures decoded at build time when the program has them
/// (those its main window shows at start-up, at 16, 24 and 32 pixels) and they are the style's:
/// the same style as at build time, no desktop icon theme. Otherwise, and for other sizes, the
/// style's own icon. Qt's style reads its icons from compressed images in every size it has (up
/// to 128 pixels) the moment one is asked for; the pictures built in cost no reading or decoding.
QIcon bakedStyleIcon(QStyle::StandardPixmap icon);

} // namespace ui
