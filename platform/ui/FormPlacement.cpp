#include "platform/ui/FormPlacement.h"

#include "platform/ini/IniFile.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

FormPlacement::FormPlacement(QWidget* window, QString iniPath, QString section, Keep keep)
    : m_window(window), m_iniPath(std::move(iniPath)), m_section(std::move(section)), m_keep(keep)
{
    setObjectName(QStringLiteral("FormStorage1"));
}

void FormPlacement::follow()
{
    setParent(m_window);
    m_window->installEventFilter(this);
}

void FormPlacement::addText(const QString& key, std::function<QString()> read, std::function<void(const QString&)> write)
{
    m_texts.push_back(Text{key, std::move(read), std::move(write)});
}

bool FormPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show && !m_restored) {
            m_restored = true;
            restore();
        } else if (event->type() == QEvent::Hide && m_restored && !m_window->isVisible()) {
            save();
        }
    }
    return QObject::eventFilter(watched, event);
}

void FormPlacement::restore()
{
    if (!m_active)
        return;
    ini::IniFile ini(m_iniPath);
    for (const Text& t : m_texts)
        if (ini.valueExists(m_section, t.key))
            t.write(ini.readString(m_section, t.key, QString()));
    if (!ini.valueExists(m_section, QStringLiteral("Left")) || !ini.valueExists(m_section, QStringLiteral("Top")))
        return;
    QRect r(ini.readInteger(m_section, QStringLiteral("Left"), 0), ini.readInteger(m_section, QStringLiteral("Top"), 0),
            m_window->width(), m_window->height());
    if (m_keep == Keep::PositionAndSize) {
        const int w = ini.readInteger(m_section, QStringLiteral("Width"), 0);
        const int h = ini.readInteger(m_section, QStringLiteral("Height"), 0);
        if (w > 0 && h > 0)
            r.setSize(QSize(w, h));
    }
    // The frame around the inside, where the platform already tells it (none is known yet on X11).
    const QRect frame = m_window->frameGeometry(), inside = m_window->geometry();
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                           frame.bottom() - inside.bottom());
    const std::optional<QRect> framed = placeOnScreen(r.marginsAdded(margins), m_keep == Keep::PositionAndSize);
    if (!framed)
        return;
    const std::optional<QRect> place = framed->marginsRemoved(margins);
    // The window is already created when it is first shown: a move() now would be taken for
    // the inside of the window, as the desktop has not yet told its frame, and every opening
    // would climb by the height of the title bar. The place is the inside of the window both
    // ways, as kept and as given back.
    m_window->setGeometry(*place);
    if (m_keep == Keep::PositionAndSize && ini.readBool(m_section, QStringLiteral("Maximized"), false))
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

std::optional<QRect> FormPlacement::placeOnScreen(QRect place, bool resizable)
{
    // The screen that shows most of the kept place; none: the place is forgotten.
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect shown = s->availableGeometry().intersected(place);
        const qint64 area = qint64(shown.width()) * shown.height();
        if (!shown.isEmpty() && area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (!best)
        return std::nullopt;
    // Wholly on that screen: a window larger than the screen is made to fit when its size is
    // kept, and otherwise shown from the screen's top left corner.
    const QRect screen = best->availableGeometry();
    if (resizable)
        place.setSize(place.size().boundedTo(screen.size()));
    place.moveLeft(std::max(screen.left(), std::min(place.left(), screen.right() + 1 - place.width())));
    place.moveTop(std::max(screen.top(), std::min(place.top(), screen.bottom() + 1 - place.height())));
    return place;
}

void FormPlacement::save()
{
    if (!m_active)
        return;
    ini::IniFile ini(m_iniPath);
    const QRect r = m_window->normalGeometry().isValid() ? m_window->normalGeometry() : m_window->geometry();
    const QPoint place = r.topLeft();  // the inside's corner, as restore() gives it back
    ini.writeInteger(m_section, QStringLiteral("Left"), place.x());
    ini.writeInteger(m_section, QStringLiteral("Top"), place.y());
    if (m_keep == Keep::PositionAndSize) {
        ini.writeInteger(m_section, QStringLiteral("Width"), r.width());
        ini.writeInteger(m_section, QStringLiteral("Height"), r.height());
        ini.writeBool(m_section, QStringLiteral("Maximized"), m_window->isMaximized());
    }
    for (const Text& t : m_texts)
        ini.writeString(m_section, t.key, t.read());
}

} // namespace ui
