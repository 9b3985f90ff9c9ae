#include "platform/ui/FormPlacement.h"

#include "platform/ini/IniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

FormPlacement::FormPlacement(QWidget* window, QString iniPath, QString section)
    : m_window(window), m_iniPath(std::move(iniPath)), m_section(std::move(section))
{
}

void FormPlacement::restore()
{
    ini::IniFile ini(m_iniPath);
    const int w = ini.readInteger(m_section, QStringLiteral("Width"), 0);
    const int h = ini.readInteger(m_section, QStringLiteral("Height"), 0);
    if (w <= 0 || h <= 0)
        return;
    const QRect r(ini.readInteger(m_section, QStringLiteral("Left"), 0), ini.readInteger(m_section, QStringLiteral("Top"), 0), w, h);
    const auto screens = QGuiApplication::screens();
    const bool visible = std::any_of(screens.begin(), screens.end(),
                                     [&](const QScreen* s) { return s->availableGeometry().intersects(r); });
    if (!visible)
        return;
    m_window->setGeometry(r);
    if (ini.readBool(m_section, QStringLiteral("Maximized"), false))
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void FormPlacement::save()
{
    ini::IniFile ini(m_iniPath);
    const QRect r = m_window->normalGeometry();
    ini.writeInteger(m_section, QStringLiteral("Left"), r.x());
    ini.writeInteger(m_section, QStringLiteral("Top"), r.y());
    ini.writeInteger(m_section, QStringLiteral("Width"), r.width());
    ini.writeInteger(m_section, QStringLiteral("Height"), r.height());
    ini.writeBool(m_section, QStringLiteral("Maximized"), m_window->isMaximized());
}

} // namespace ui
