#pragma once

#include <QObject>

namespace ui {

/// Makes Enter move the focus to the next control of a window, as data-entry operators expect;
/// Shift+Enter moves back. Multi-line editors, buttons and open lists keep their own Enter.
class EnterAsTab final : public QObject {
    Q_OBJECT
public:
    /// Installs itself on the window; lives as long as the window.
    static EnterAsTab* install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterAsTab(QWidget* window);
};

} // namespace ui
