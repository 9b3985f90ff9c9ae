#include "platform/ui/FormPlacement.h"

#include "platform/ini/IniFile.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
    const auto screens = QGuiApplication::screens();
    const bool visible = std::any_of(screens.begin(), screens.end(),
                                     [&](const QScreen* s) { return s->availableGeometry().intersects(r); });
    if (!visible)
        return;
    if (m_keep == Keep::PositionAndSize)
        m_window->resize(r.size());
    m_window->move(r.topLeft());
    if (m_keep == Keep::PositionAndSize && ini.readBool(m_section, QStringLiteral("Maximized"), false))
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void FormPlacement::save()
{
    if (!m_active)
        return;
    ini::IniFile ini(m_iniPath);
    const QRect r = m_window->normalGeometry().isValid() ? m_window->normalGeometry() : m_window->geometry();
    // The frame's top-left corner, as move() takes it back.
    const QPoint place = m_window->isMaximized() ? r.topLeft() : m_window->pos();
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
