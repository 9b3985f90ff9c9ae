/*
 * Implements the path controls. PictureBox loads a picture named by a path or by its bound column.
 * PathEdit pairs an inner DBEdit, which carries the column binding, with a browse button whose
 * choose() override asks the services for a file or a folder. A chosen path goes through the
 * edit's FieldLink like typed text, and then chosen() is emitted.
 */
#include "platform/ui/PathControls.h"

#include "platform/db/Field.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Services.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QToolButton>

namespace ui {

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget* parent)
    : QLabel(parent), DataBound(new FieldLink(
                          this,
                          [this] {
                              // The show callback: a null column, or no field because the dataset
                              // is closed, hides the box; the write callback is empty, so the box
                              // never stores into the column.
                              db::Field* f = m_link->field();
                              if (f && !f->isNull())
                                  loadFromPath(f->asString());
                              else
                                  hide();
                          },
                          [] {}))
{
    // The picture is stretched to the label's size.
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
}

bool PictureBox::loadFromPath(const QString& path)
{
    // Cleared and hidden first, so every early return below leaves the box empty and hidden.
    clear();
    hide();
    // A path from a record or a web CV may name anything: only a regular file of a sensible
    // size is read (a device or a pipe would never end, a huge file would fill the memory).
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.isFile() || info.size() > m_maxFileBytes)
        return false;
    QImageReader reader(path);
    // Applies the orientation stored in the image file.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    // reader.size() reads only the header. Four bytes per pixel estimate the decoded image:
    // 10000×10000 gives 400,000,000 bytes, over a 256 MB limit of 268,435,456 bytes. A limit of 0
    // means no limit.
    if (!size.isValid() || (limitBytes > 0 && qint64(size.width()) * size.height() * 4 > limitBytes))
        return false;
    const QImage image = reader.read();  // Qt's allocation limit guards the decoding too
    if (image.isNull())
        return false;
    setPixmap(QPixmap::fromImage(image));
    show();
    return true;
}

// ---------------------------------------------------------------- PathEdit

namespace {

FieldLink* newEditLink(QWidget* parent)
{
    auto* edit = new DBEdit(parent);
    edit->setObjectName(QStringLiteral("edit"));
    // The DBEdit's own FieldLink, its direct child, becomes this control's link, so binding the
    // PathEdit binds the inner edit.
    return edit->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// m_edit is looked up after DataBound is built, when the DBEdit made by newEditLink is already a
// direct child.
PathEdit::PathEdit(QWidget* parent)
    : QWidget(parent), DataBound(newEditLink(this)), m_edit(findChild<DBEdit*>(QString(), Qt::FindDirectChildrenOnly)),
      m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Unbound, the path typed is the edit's own text (a folder to save into).
    m_edit->setPlainWhenUnbound(true);
    layout->addWidget(m_edit, 1);
    m_button->setObjectName(QStringLiteral("browseButton"));
    m_button->setText(QStringLiteral("..."));
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &PathEdit::browse);
}

QString PathEdit::text() const { return m_edit->text(); }

void PathEdit::setText(const QString& text) { m_edit->setText(text); }

void PathEdit::browse()
{
    // A bound read-only edit refuses the chooser; an unbound read-only one still lets it set the
    // text.
    if (!m_services || (m_edit->isReadOnly() && m_link->field()))
        return;
    const QString path = choose(*m_services, m_edit->text());
    if (path.isEmpty())
        return;
    if (m_link->field()) {
        // Bound, the chosen path is written as if typed; a failure has already gone to the data
        // source's error handler, and chosen() is not emitted.
        if (!m_link->tryBeginEdit())
            return;
        m_edit->setText(path);
        m_link->setModified(true);
        if (!m_link->writeTyped())
            return;
    } else {
        m_edit->setText(path);
    }
    emit chosen(path);
}

QString FileNameEdit::choose(Services& services, const QString& current)
{
    const QFileInfo info(current);
    // A current folder opens the chooser in that folder; a file path opens it in the file's
    // folder.
    return services.chooseOpenFile(window(), dialogTitle(), info.isDir() ? current : info.path(), m_filter);
}

QString FolderEdit::choose(Services& services, const QString& current)
{
    return services.chooseFolder(window(), dialogTitle(), current);
}

} // namespace ui
