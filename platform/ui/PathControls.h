#pragma once

// Controls over file paths: a picture loaded from a path, and edits that name a file or a
// folder with a button that opens the desktop's chooser (through the Services, so that a test
// answers instead of the operator).

#include "platform/ui/FieldLink.h"

#include <QLabel>
#include <QWidget>

class QToolButton;

namespace ui {

class DBEdit;
class Services;

/// A picture read from a file. Only a regular file no larger than maxFileBytes() whose image
/// fits Qt's image allocation limit is shown; on any failure (no path, a missing file, a
/// folder, a device, a file too large, no picture) the box hides itself and says nothing.
/// Bound to a column, it shows the picture the column's path names.
class PictureBox final : public QLabel, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit PictureBox(QWidget* parent = nullptr);
    /// Loads the picture; false (and hidden) when it cannot be shown.
    bool loadFromPath(const QString& path);
    void setMaxFileBytes(qint64 bytes) { m_maxFileBytes = bytes; }
    qint64 maxFileBytes() const { return m_maxFileBytes; }
    static constexpr qint64 kDefaultMaxFileBytes = 16 * 1024 * 1024;

private:
    qint64 m_maxFileBytes = kDefaultMaxFileBytes;
};

/// A path typed or chosen with a browse button; bound to a column when given a data field.
class PathEdit : public QWidget, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString dialogTitle READ dialogTitle WRITE setDialogTitle)
public:
    /// The services that show the chooser; without them the button does nothing.
    void setServices(Services* services) { m_services = services; }
    QString text() const;
    void setText(const QString& text);
    QString dialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString& title) { m_dialogTitle = title; }
    DBEdit* edit() const { return m_edit; }
    QToolButton* browseButton() const { return m_button; }

signals:
    /// The operator chose a path with the button.
    void chosen(const QString& path);

protected:
    explicit PathEdit(QWidget* parent);
    /// Asks the chooser; empty when the operator cancelled.
    virtual QString choose(Services& services, const QString& current) = 0;

private:
    void browse();
    DBEdit* m_edit;
    QToolButton* m_button;
    Services* m_services = nullptr;
    QString m_dialogTitle;
};

/// The path of an existing file to open.
class FileNameEdit final : public PathEdit {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
public:
    explicit FileNameEdit(QWidget* parent = nullptr) : PathEdit(parent) {}
    /// Chooser filter, "Documentos do Word (*.doc);;Todos os Arquivos (*)".
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }

protected:
    QString choose(Services& services, const QString& current) override;

private:
    QString m_filter;
};

/// The path of a folder.
class FolderEdit final : public PathEdit {
    Q_OBJECT
public:
    explicit FolderEdit(QWidget* parent = nullptr) : PathEdit(parent) {}

protected:
    QString choose(Services& services, const QString& current) override;
};

} // namespace ui
