#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace ui {

class DataSource;

/// Four buttons that move the dataset: first, prior, next and last row.
class DBNavigator final : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last };
    /// Runs when the operator has pressed and released a button, before the dataset moves
    /// (the classic "before action": save or discard a pending edit). It may show a modal
    /// question; returning false keeps the dataset where it is.
    using BeforeAction = std::function<bool(Button)>;

    explicit DBNavigator(QWidget* parent = nullptr);
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setBeforeAction(BeforeAction action) { m_beforeAction = std::move(action); }

    QToolButton* button(Button b) const;
    QToolButton* firstButton() const { return m_first; }
    QToolButton* priorButton() const { return m_prior; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* lastButton() const { return m_last; }

private:
    void act(Button b);
    void updateButtons();
    QPointer<DataSource> m_source;
    QToolButton *m_first, *m_prior, *m_next, *m_last;
    BeforeAction m_beforeAction;
    QList<QMetaObject::Connection> m_links;
};

} // namespace ui
