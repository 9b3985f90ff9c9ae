#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

/// Keeps a window's place in an INI file, in a section named after the window, so that it opens
/// where the operator left it: its position, or its position, size and maximised state; and any
/// texts of the window the caller names (a remembered file name, a folder). Switched off, it
/// neither restores nor keeps anything for this opening.
class FormPlacement final : public QObject {
    Q_OBJECT
public:
    enum class Keep { Position, PositionAndSize };

    FormPlacement(QWidget* window, QString iniPath, QString section, Keep keep = Keep::PositionAndSize);

    /// Becomes a child of the window and does its work by itself: restores when the window is
    /// first shown, keeps when it closes.
    void follow();

    /// Off: nothing is restored or kept while the window is open this time.
    void setActive(bool on) { m_active = on; }
    bool isActive() const { return m_active; }
    /// A text kept under `key` in the window's section; `write` receives the remembered text.
    void addText(const QString& key, std::function<QString()> read, std::function<void(const QString&)> write);

    /// Restores what was kept; a place off every screen is ignored, one partly off a screen is
    /// brought wholly onto it. Does nothing when off.
    void restore();
    /// Keeps the place and the texts. Does nothing when off.
    void save();

    /// A kept place (the inside of the window) moved wholly onto the screen that shows most of
    /// it, made to fit when `resizable`; nullopt when no screen shows any of it.
    static std::optional<QRect> placeOnScreen(QRect place, bool resizable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Text {
        QString key;
        std::function<QString()> read;
        std::function<void(const QString&)> write;
    };
    QWidget* m_window;
    QString m_iniPath;
    QString m_section;
    Keep m_keep;
    std::vector<Text> m_texts;
    bool m_active = true;
    bool m_restored = false;
};

} // namespace ui
