// Build-time tool: decodes standard icons of Qt's style into a C++ source of pixel tables, so that
// the program shows them without reading or decoding images (see BakedStyleIcons.h).
//   bake_style_icons <output.cpp> <sizes, as "16,24,32"> SP_FileIcon SP_DirHomeIcon ...
// Runs without a display (the offscreen platform).

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMetaEnum>
#include <QStyle>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

// Prints the message on standard error and returns exit code 1, which main passes on.
int fail(const QString& message)
{
    std::fprintf(stderr, "bake_style_icons: %s\n", qPrintable(message));
    return 1;
}

// Empty parts fail as well: "16,,32" gives an empty element whose toInt fails, so the whole list
// is rejected, as are zero and negative sizes.
std::optional<QList<int>> parseSizes(const QString& text)
{
    QList<int> sizes;
    for (const QString& s : text.split(QLatin1Char(','))) {
        bool ok = false;
        sizes << s.toInt(&ok);
        if (!ok || sizes.last() <= 0)
            return std::nullopt;
    }
    return sizes;
}

/// What the icon draws at that size the first time. A fresh icon for every size: Qt's icons
/// choose their picture differently once they have read other sizes.
QImage firstPicture(QStyle::StandardPixmap which, int size)
{
    const QIcon icon = QApplication::style()->standardIcon(which);
    // A device pixel ratio of 1 gives the requested pixel count; premultiplied ARGB32 is the
    // format in which the program reads the tables back.
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void writePixelTable(QTextStream& out, int number, const QImage& image)
{
    out << "constexpr std::uint32_t kPixels" << number << "[] = {";
    for (int y = 0; y < image.height(); ++y) {
        // The format set in firstPicture guarantees four bytes per pixel, so each scan line can be
        // read as QRgb words.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out << ((x + y * image.width()) % 8 == 0 ? "\n    " : " ") << "0x" << Qt::hex << line[x] << Qt::dec << "u,";
    }
    out << "\n};\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return fail(QStringLiteral("usage: bake_style_icons <output.cpp> <sizes> <icon>..."));
    const auto sizes = parseSizes(args.at(2));
    if (!sizes)
        return fail(QStringLiteral("not a list of sizes: ") + args.at(2));

    QString tables;
    QString entries;
    QTextStream t(&tables);
    QTextStream e(&entries);
    const QMetaEnum names = QMetaEnum::fromType<QStyle::StandardPixmap>();
    int count = 0;
    // Each name is looked up as an enum key such as SP_FileIcon and yields one table per size;
    // count numbers the tables across all icons.
    for (const QString& name : args.mid(3)) {
        bool ok = false;
        const auto which = QStyle::StandardPixmap(names.keyToValue(name.toLatin1().constData(), &ok));
        if (!ok)
            return fail(QStringLiteral("not a standard icon: ") + name);
        for (const int size : *sizes) {
            const QImage image = firstPicture(which, size);
            if (image.isNull())
                return fail(QStringLiteral("the style has no picture for ") + name);
            writePixelTable(t, count, image);
            // The actual width and height are recorded apart from the requested size, since the
            // picture may be smaller.
            e << "    {QStyle::" << name << ", " << size << ", " << image.width() << ", " << image.height() << ", kPixels" << count << "},\n";
            ++count;
        }
    }

    // The file is opened only after every icon has been made, so a failed icon leaves an existing
    // output untouched.
    QFile file(args.at(1));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write ") + file.fileName());
    QTextStream out(&file);
    out << "// Written by bake_style_icons from Qt's style when the program was built.\n"
        << "#include \"platform/ui/BakedStyleIcons.h\"\n\n#include <span>\n\nnamespace ui {\n\nnamespace {\n\n"
        << tables << "\nconstexpr BakedStylePicture kPictures[] = {\n" << entries << "};\n\n} // namespace\n\n"
        << "std::span<const BakedStylePicture> bakedStylePictures() { return kPictures; }\n\n"
        << "const char* bakedStyleName() { return \"" << app.style()->name() << "\"; }\n\n} // namespace ui\n";
    out.flush();
    // Both the stream status and the file flush are checked, so a write that fails, on a full disk
    // say, still ends with exit code 1.
    if (out.status() != QTextStream::Ok || !file.flush())
        return fail(QStringLiteral("cannot write ") + file.fileName());
    return 0;
}
