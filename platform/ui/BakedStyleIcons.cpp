#include "platform/ui/BakedStyleIcons.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

#include <span>

namespace ui {

// Written at build time by bake_style_icons (see this folder's CMakeLists.txt).
std::span<const BakedStylePicture> bakedStylePictures();
const char* bakedStyleName();

namespace {

/// An icon over pictures built into the program for some sizes (16, 24 and 32 pixels). For those
/// sizes it draws what the style's own icon draws the first time it is drawn at that size; any
/// other size, a high-density screen's included, is asked of the style's icon, made on first use.
/// Other modes (disabled, say) are made from the picture by the style, as Qt's own icons do.
class BakedIconEngine final : public QIconEngine {
public:
    BakedIconEngine(QStyle::StandardPixmap icon, QList<const BakedStylePicture*> pictures)
        : m_icon(icon), m_pictures(std::move(pictures))
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const BakedStylePicture* picture = pictureFor(size);
        if (!picture)
            return styleIcon().pixmap(size, mode, state);
        // A palette change changes the disabled picture.
        const qint64 palette = QGuiApplication::palette().cacheKey();
        if (palette != m_palette) {
            m_made.clear();
            m_palette = palette;
        }
        const quint64 key = (quint64(picture->size) << 8) | quint64(mode);
        if (const auto it = m_made.constFind(key); it != m_made.constEnd())
            return *it;
        QPixmap made = QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(picture->pixels), picture->width,
                                                 picture->height, QImage::Format_ARGB32_Premultiplied));
        if (mode != QIcon::Normal) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            made = QApplication::style()->generatedIconPixmap(mode, made, &option);
        }
        m_made.insert(key, made);
        return made;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (const BakedStylePicture* picture = pictureFor(size))
            return QSize(picture->width, picture->height);
        return styleIcon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return styleIcon().availableSizes(mode, state);
    }

    QIconEngine* clone() const override { return new BakedIconEngine(m_icon, m_pictures); }
    QString key() const override { return QStringLiteral("BakedIconEngine"); }

private:
    const BakedStylePicture* pictureFor(const QSize& size) const
    {
        for (const BakedStylePicture* p : m_pictures)
            if (p->size == size.width() && p->size == size.height())
                return p;
        return nullptr;
    }

    const QIcon& styleIcon()
    {
        if (m_style.isNull())
            m_style = QApplication::style()->standardIcon(m_icon);
        return m_style;
    }

    QStyle::StandardPixmap m_icon;
    QList<const BakedStylePicture*> m_pictures;
    QIcon m_style;
    QHash<quint64, QPixmap> m_made;
    qint64 m_palette = 0;
};

/// The built-in pictures are the style's only under the style they were made with and without a
/// desktop icon theme, where the style takes icons of the theme instead. hicolor, the fallback
/// theme every system has, holds applications' own icons, not these.
bool bakedPicturesApply()
{
    if (QApplication::style()->name().compare(QLatin1String(bakedStyleName()), Qt::CaseInsensitive) != 0)
        return false;
    const QString theme = QIcon::themeName();
    return !QGuiApplication::desktopSettingsAware() || theme.isEmpty() || theme == QLatin1String("hicolor");
}

} // namespace

QIcon bakedStyleIcon(QStyle::StandardPixmap icon)
{
    QList<const BakedStylePicture*> pictures;
    for (const BakedStylePicture& picture : bakedStylePictures())
        if (picture.icon == icon)
            pictures << &picture;
    if (pictures.isEmpty() || !bakedPicturesApply())
        return QApplication::style()->standardIcon(icon);
    return QIcon(new BakedIconEngine(icon, std::move(pictures)));
}

} // namespace ui
