#pragma once

#include "platform/db/DataSet.h"
#include "platform/rtf/RtfTemplate.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace rtf {

class Template;
struct Node;

/// A scan block being walked, as its events see it.
class ScanBlock {
public:
    ScanBlock(int ordinal, int datasetIndex, db::DataSet* dataSet) : m_ordinal(ordinal), m_index(datasetIndex), m_dataSet(dataSet) {}
    /// 1 for the first «SCAN» of the template, in the order the template is written.
    int ordinal() const { return m_ordinal; }
    /// 0 for A ... 8 for I.
    int datasetIndex() const { return m_index; }
    QChar alias() const { return QChar(u'A' + m_index); }
    /// The dataset walked; null when the merge was given fewer datasets.
    db::DataSet* dataSet() const { return m_dataSet; }

    /// Walks only these rows, in this order (rows no longer in the dataset are passed over).
    void restrictTo(const QList<db::DataSet::Bookmark>& rows);
    /// Walks only the current row, without moving (a dataset being edited stays as it is).
    void restrictToCurrentRow();
    bool isRestricted() const { return m_restricted; }
    bool currentRowOnly() const { return m_currentOnly; }
    const QList<db::DataSet::Bookmark>& rows() const { return m_rows; }

private:
    int m_ordinal;
    int m_index;
    db::DataSet* m_dataSet;
    bool m_restricted = false;
    bool m_currentOnly = false;
    QList<db::DataSet::Bookmark> m_rows;
};

/// Fills an RTF template from up to nine datasets, named A to I by their order, and writes the
/// result. The template language is described in docs/template-language.md.
///
/// While the merge runs the datasets send nothing to their controls; a dataset being edited is
/// never moved, and every walked dataset is put back on its row when its block ends. The result
/// is written to a temporary file and renamed into place only when the whole merge worked.
class RtfMerge final {
public:
    RtfMerge();
    ~RtfMerge();
    RtfMerge(const RtfMerge&) = delete;
    RtfMerge& operator=(const RtfMerge&) = delete;

    void setTemplateFile(const QString& path) { m_templateFile = path; }
    const QString& templateFile() const { return m_templateFile; }
    void setResultFile(const QString& path) { m_resultFile = path; }
    const QString& resultFile() const { return m_resultFile; }

    /// Named values the template prints with «VAR:NAME»; DATE and TIME are today's unless set.
    QMap<QString, QString>& variables() { return m_variables; }
    void clearVariables() { m_variables.clear(); }

    /// How the finished result is opened (the program associated with RTF files); returns false
    /// when it could not be. Without one the result is only written.
    std::function<bool(const QString& path)> openResult;
    /// Today for DATE and TIME; the system clock when unset.
    std::function<QDateTime()> clock;

    /// Before a scan block, at each of its rows (before the row's text is written), at its end.
    std::function<void(ScanBlock&)> onScanBefore, onScanRecord, onScanEof;

    /// Merges the template with the datasets (A first) into the result file, then opens it.
    /// Throws MergeError (TemplateError for a malformed template); the result file is then
    /// left as it was.
    void run(const QList<db::DataSet*>& dataSets);

    /// Merges a template held in memory; nothing is read from or written to files.
    QByteArray merge(const QByteArray& templateRtf, const QList<db::DataSet*>& dataSets);

private:
    class Renderer;
    QString m_templateFile;
    QString m_resultFile;
    QMap<QString, QString> m_variables;
};

} // namespace rtf
