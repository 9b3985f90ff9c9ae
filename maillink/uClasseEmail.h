#pragma once

// The CV messages of the agency's web form and their import into the candidate tables.
//
// A CV data text is a list of '#'-separated lines: header lines (A0..F0) name the columns of a
// target table, data lines (A1..F1) carry the values. The import updates the rows already there
// and inserts the others, with keys from the counter table, and writes every statement and every
// failure to the message's log; it never shows anything.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TDmAP001;
namespace db {
class Query;
}

/// One column of the current header: its name as sent, its type class and whether it exists in
/// the target table (and so takes part in the statements).
struct TFieldTable {
    QString Nome;
    quint8 Tipo = 0;  // 0 other, 1 integer, 2 real, 3 text, 4 date
    bool Usado = false;
};

/// The header's columns; one more entry than a header may use.
using TFieldTableArray = std::array<TFieldTable, 51>;

/// The log of one message: every statement run (with its values) and every failure.
class TLogEmail final {
public:
    QStringList Linhas;
    /// Appends the log to "KRVLinkDB.txt" in the current folder: each line ended by CR LF, then
    /// an empty line. Failures to write are ignored.
    void GravaArquivo() const;
};

/// One received CV message.
class TXEmail final {
public:
    using Clock = std::function<QDateTime()>;
    explicit TXEmail(TDmAP001& dm, Clock clock = {});
    ~TXEmail();
    TXEmail(const TXEmail&) = delete;
    TXEmail& operator=(const TXEmail&) = delete;

    QString IdMensagem;
    QStringList Linhas;
    TLogEmail Log;

    /// Stores the CV data text in the database. True when the whole text was walked, whatever
    /// failed on single lines; false when a failure stopped the walk (error 002).
    bool AtualizaBD();

    void VerificaCamposExistem(const QString& table, TFieldTableArray& columns);
    /// True when `table` has a row whose column1 is value1 (and column2 is value2 when given).
    bool ExisteRegistro(const QString& table, const QString& column1, const QString& value1,
                        const QString& column2 = QString(), const QString& value2 = QString());
    /// `column` of the first row of `table` matching `condition`; "0" when none; empty on error.
    QString BuscaValor(const QString& table, const QString& column, const QString& condition);
    /// Adds a course (only TCURSOS is handled) with the next TCURSOS number.
    bool IncluiRegistro(const QString& table, const QString& column, const QString& value);

    /// Writes a value into SQL text between single quotes: its quotes doubled, so the value is
    /// always a value.
    static QString quoted(const QString& value);

private:
    void logError(const QString& text);
    void handleHeader(const QString& code, const QString& line);
    void handleDataLine(const QString& code, const QString& line);
    bool isRealColumn(const QString& name) const;
    QString categoryNumber(const QString& letters) const;
    QVariant parameterValue(const TFieldTable& column, const QString& field) const;
    QString candidateKey(const QString& cpf);
    QString courseKey(const QString& name);
    db::Query& lookup(const QStringList& sql);

    TDmAP001& m_dm;
    Clock m_clock;
    db::Query* m_query = nullptr;
    QString m_table;
    TFieldTableArray m_columns;
    QStringList m_realColumns;  // the target table's columns, as the database names them
    std::map<QString, std::unique_ptr<db::Query>> m_lookups;  // prepared look-ups of this message
};

/// The messages of one scan; owns them.
class TXLEmail final {
public:
    explicit TXLEmail(TDmAP001& dm, TXEmail::Clock clock = {});
    TXEmail* Novo();
    void Limpa();
    int Quantidade() const { return int(m_items.size()); }
    TXEmail* Item(int index) const { return m_items.at(size_t(index)).get(); }

private:
    TDmAP001& m_dm;
    TXEmail::Clock m_clock;
    std::vector<std::unique_ptr<TXEmail>> m_items;
};
