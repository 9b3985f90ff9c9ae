#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace ui {

class DataSource;

/// Four buttons that move the dataset: first, prior, next and last row.
class DBNavigator final : public QWidget {
    Q_OBJECT
public:
    explicit DBNavigator(QWidget* parent = nullptr);
    void setDataSource(DataSource* source);
    QToolButton* firstButton() const { return m_first; }
    QToolButton* priorButton() const { return m_prior; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* lastButton() const { return m_last; }

private:
    void updateButtons();
    QPointer<DataSource> m_source;
    QToolButton *m_first, *m_prior, *m_next, *m_last;
    QList<QMetaObject::Connection> m_links;
};

} // namespace ui
