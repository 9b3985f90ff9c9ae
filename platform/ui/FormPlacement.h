#pragma once

#include <QString>

class QWidget;

namespace ui {

/// Keeps a window's position, size and maximised state in an INI file, in a section named after
/// the window, so it opens where the operator left it.
class FormPlacement final {
public:
    FormPlacement(QWidget* window, QString iniPath, QString section);
    /// Restores what was saved; a saved place off every screen is ignored.
    void restore();
    void save();

private:
    QWidget* m_window;
    QString m_iniPath;
    QString m_section;
};

} // namespace ui
