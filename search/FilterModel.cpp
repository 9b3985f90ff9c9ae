/*
 * Loads the filterable fields and turns a list of filter conditions into one SELECT over the
 * candidate tables. FieldCatalogue::Load reads the dynamic fields first, then the fixed ones of
 * TCAMPOSFILTRO, and fills the value lists of list and table fields. CandidateFilter holds
 * conditions that point at those FilterableField objects. refusalFor checks a single condition;
 * BuildSql repeats that check for each condition before it writes the select list, the FROM list
 * with its joins on DWCANDIDATO, and the WHERE group, and then stores the readable description.
 * Values reach the statement only as quoted literals or as numbers printed from integers.
 */
#include "search/FilterModel.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "search/OptionList.h"
#include "search/SqlText.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <exception>

using sqltext::quoteLiteral;

void ListValues::AddValue(int code, const QString& text)
{
    auto v = std::make_unique<ListValue>();
    v->Code = code;
    v->Text = text;
    Add(std::move(v));
}

// ---------------------------------------------------------------- catalogue

namespace {

const QString kDynamicTable = QStringLiteral("TCANDIDATOINFDIN");
const QString kDynamicDefinitions = QStringLiteral("TCONFIGINFDIN");

QString errorText(const std::exception& e)
{
    // A database error gives its own message; any other exception gives its what() text read as
    // UTF-8.
    if (auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

/// The text of a column of the current row; empty when the row cannot be read.
QString currentText(db::Query& q, const char* column)
{
    // Called from inside a catch block, so it must not throw again: any failure while reading
    // gives an empty name.
    try {
        if (q.isOpen() && !q.eof())
            if (db::Field* f = q.findField(QString::fromLatin1(column)))
                return f->asString();
    } catch (const std::exception&) {
    }
    return {};
}

QString text(db::Query& q, const char* column) { return q.fieldByName(QString::fromLatin1(column)).asString(); }

/// A text of the program's own field catalogue in the interface's language.
QString shownText(const QString& portuguese)
{
    const QByteArray source = portuguese.toUtf8();
    // The catalogue texts are stored in Portuguese and serve as the translation source keys in
    // FieldCatalogue::kTextContext.
    return QCoreApplication::translate(FieldCatalogue::kTextContext, source.constData());
}
int integer(db::Query& q, const char* column) { return q.fieldByName(QString::fromLatin1(column)).asInteger(); }

} // namespace

void FieldCatalogue::fillFixedList(ListValues& values, const QString& texts, const QString& codes)
{
    const QStringList entries = splitOptionList(texts);
    // Codes are matched to texts by position. When there are fewer codes than texts, value(i)
    // gives an empty piece for the missing ones.
    const QStringList codePieces = codes.split(QLatin1Char(';'));
    for (int i = 0; i < entries.size(); ++i) {
        qint64 code = 0;
        // A piece that does not parse, is 0 or below, or does not fit in an int gives code 0.
        if (!sqltext::parseWholeNumber(codePieces.value(i), &code) || code <= 0 || code > INT_MAX)
            code = 0;
        // Only entries with a real code get their text through i18n::codeText; entries with code 0
        // keep the raw text.
        values.AddValue(int(code), code > 0 ? i18n::codeText(entries[i]) : entries[i]);
    }
}

std::vector<CatalogueError> FieldCatalogue::Load(db::Connection& connection, db::Transaction& transaction)
{
    std::vector<CatalogueError> errors;
    db::Query q(&connection, &transaction);
    try {
        q.setSql(QStringList{
            QStringLiteral("SELECT TCONFIGINFDIN.*, TGRUPOINFDIN.* from TCONFIGINFDIN, TGRUPOINFDIN "),
            QStringLiteral("WHERE TCONFIGINFDIN.BYGRUPOINFDIN = TGRUPOINFDIN.WGRUPO AND"),
            QStringLiteral("TCONFIGINFDIN.SEXIBIR = 'S' AND"),
            QStringLiteral("TGRUPOINFDIN.SEXIBIR = 'S'"),
            QStringLiteral("ORDER BY SNOMEGRUPO, SNOMECAMPO")});
        for (q.open(); !q.eof(); q.next()) {
            // Dynamic fields come first; the fixed fields follow in a second query below.
            const int kind = integer(q, "BYTIPOCAMPO");
            // Only text, number and list fields can be compared; a "Tabela" field names no
            // table and a field without a type holds nothing comparable.
            if (kind < KindText || kind > KindList)
                continue;
            auto d = std::make_unique<FilterableField>();
            d->DynamicKey = integer(q, "DWCAMPOINFDIN");
            // Dynamic Ids are shifted by 9000 so they sit apart from the Ids read from
            // TCAMPOSFILTRO. Example: dynamic key 12 becomes Id 9012.
            d->Id = d->DynamicKey + 9000;
            d->Kind = quint8(kind);
            d->Table = kDynamicTable;
            d->Group = text(q, "SNOMEGRUPO");
            d->Name = d->Column = text(q, "SNOMECAMPO");
            d->AuxTable = kDynamicDefinitions;
            d->Complement = text(q, "STIPOCAMPOCOMPL");
            if (kind == KindList)
                for (const QString& option : splitOptionList(d->Complement))
                    d->Values.AddValue(0, option);
            Add(std::move(d));
        }
        q.close();
    } catch (const std::exception& e) {
        // A failure here returns at once: the fixed fields are not loaded, and the catalogue keeps
        // the dynamic fields added so far.
        errors.push_back({currentText(q, "SNOMECAMPO"), false, errorText(e)});
        return errors;
    }

    try {
        q.setSql(QStringLiteral("SELECT * from TCAMPOSFILTRO order by SNOME"));
        for (q.open(); !q.eof(); q.next()) {
            auto d = std::make_unique<FilterableField>();
            d->Id = integer(q, "ID");
            // -1 marks a fixed field; the dynamic head in BuildSql is only used for dynamic ones.
            d->DynamicKey = -1;
            d->Kind = quint8(integer(q, "BYTIPO"));
            d->Table = text(q, "STABELA");
            d->Group = shownText(text(q, "SGRUPO"));
            d->Name = shownText(text(q, "SNOME"));
            d->Column = text(q, "SCAMPO");
            d->AuxTable = text(q, "STABELAAUX");
            d->AuxKeyColumn = text(q, "STACAMPOCHAV");
            d->AuxTextColumn = text(q, "STACAMPODESC");
            d->SubKind = quint8(integer(q, "BYTIPOSEC"));
            if (d->Kind == KindList)
                fillFixedList(d->Values, text(q, "STIPOLISTA"), text(q, "SVALORLISTA"));
            else if (d->Kind == KindTable && !d->AuxTable.isEmpty())
                loadTableValues(connection, transaction, *d, errors);
            Add(std::move(d));
        }
        q.close();
    } catch (const std::exception& e) {
        // A failure stops the fixed list at the failing row; the fields added before it stay in
        // the catalogue.
        errors.push_back({currentText(q, "SNOME"), false, errorText(e)});
    }
    return errors;
}

void FieldCatalogue::loadTableValues(db::Connection& connection, db::Transaction& transaction, FilterableField& d,
                                      std::vector<CatalogueError>& errors)
{
    db::Query aux(&connection, &transaction);
    try {
        // Without both column names the whole auxiliary table is read, and its first two columns
        // are taken as code and text.
        if (!d.AuxKeyColumn.isEmpty() && !d.AuxTextColumn.isEmpty())
            aux.setSql(QStringLiteral("SELECT ") + d.AuxKeyColumn + QStringLiteral(", ") + d.AuxTextColumn +
                       QStringLiteral(" from  ") + d.AuxTable);
        else
            aux.setSql(QStringLiteral("SELECT * from  ") + d.AuxTable);
        for (aux.open(); !aux.eof(); aux.next())
            d.Values.AddValue(aux.field(0).asInteger(), aux.field(1).asString());
        aux.close();
    } catch (const std::exception& e) {
        // The error is flagged as coming from an auxiliary table; the field is still added, with
        // whatever values were read.
        errors.push_back({d.Name, true, errorText(e)});
    }
}

FilterableField* FieldCatalogue::FindById(int id)
{
    // A linear search; the first field with the Id wins, and nullptr means no field has it.
    for (int i = 0; i < Count(); ++i)
        if (at(i)->Id == id)
            return const_cast<FilterableField*>(at(i));
    return nullptr;
}

// ---------------------------------------------------------------- conditions

const QString CandidateFilter::OperatorLike = QStringLiteral("Como");
const QString CandidateFilter::ConnectorAnd = QStringLiteral("E");
const QString CandidateFilter::ConnectorOr = QStringLiteral("OU");

const QStringList& CandidateFilter::Operators()
{
    // Built once on first use; the window's operator combo attaches its codes in this same order.
    static const QStringList ops{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                 QStringLiteral(">="), QStringLiteral("<="), OperatorLike};
    return ops;
}

bool CandidateFilter::Exists(int fieldId, const QString& op, const QString& value) const
{
    for (int i = 0; i < Count(); ++i) {
        const FilterCondition* c = at(i);
        // The connector is not compared, so the same test joined by a different connector still
        // counts as existing.
        if (c->FieldId == fieldId && c->Operator == op && c->Value == value)
            return true;
    }
    return false;
}

std::optional<FilterRefusal::Reason> CandidateFilter::refusalFor(const FilterableField& field, const QString& op,
                                                           const QString& value)
{
    // The checks run in this order and the first failing one decides: unknown operator, value too
    // long, Like on a field that is not text, and a number field whose value is not a whole
    // number.
    if (!Operators().contains(op))
        return FilterRefusal::NoOperator;
    if (value.size() > MaxValueLength)
        return FilterRefusal::ValueTooLong;
    const bool like = op == OperatorLike;
    // Dynamic list values are stored as text, so Like is allowed on them; fixed list and table
    // fields are compared by code.
    if (like && (field.Kind == KindNumber || field.Kind == KindTable || (field.Kind == KindList && !field.isDynamic())))
        return FilterRefusal::LikeOnNonText;
    if (field.Kind == KindNumber && !sqltext::parseWholeNumber(value))
        return FilterRefusal::NotANumber;
    return std::nullopt;
}

namespace {

// The head of the subquery that tests one dynamic field of the outer statement's candidate.
const QString kDynamicHead = QStringLiteral(
    "(Select count(*) from TCandidatoInfDin Where TCandidato.dwCandidato = TCandidatoInfDin.dwCandidato and "
    "TCandidatoInfDin.dwCampoInfDin = ");
const QString kDynamicValue = QStringLiteral("TCandidatoInfDin.sValorCampo");
// A stored value read as a number when it is one, else null: a text never makes the statement
// fail, and "10" compares greater than 6.
const QString kDynamicNumber = QStringLiteral(
    "CASE WHEN TRIM(TCandidatoInfDin.sValorCampo) SIMILAR TO '[-]?[0-9]+([.][0-9]+)?' "
    "THEN CAST(TRIM(TCandidatoInfDin.sValorCampo) AS DOUBLE PRECISION) END");

/// " Like '%value%'": '%' and '_' typed in the value stay wildcards, as operators use them
/// ("m_ria", "ana%silva"); the value is a quoted literal, so nothing in it is read as SQL.
QString likeTest(const QString& value)
{
    // Example: the value ana becomes Like '%ana%'.
    return QStringLiteral(" Like ") + quoteLiteral(QLatin1Char('%') + value + QLatin1Char('%'));
}

bool caseInsensitiveLess(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

} // namespace

std::optional<FilterRefusal> CandidateFilter::BuildSql(QString& sql)
{
    QString w, j, f, d;
    QStringList tables{QStringLiteral("TCANDIDATO")};

    QString s = QStringLiteral("Select distinct ");
    QStringList shown;
    for (int i = 0; i < Columns.Count(); ++i) {
        const DisplayColumn* c = Columns.at(i);
        // Each shown column gets its label as alias, passed through sqltext::safeAlias.
        shown << c->Table + QLatin1Char('.') + c->Column + QLatin1Char(' ') + sqltext::safeAlias(c->Label);
    }
    s += shown.join(QStringLiteral(", "));
    // The candidate key is always selected, even with no shown columns, so the window can read
    // DWCandidato from any result.
    s += shown.isEmpty() ? QStringLiteral(" TCANDIDATO.dwCandidato") : QStringLiteral(", TCANDIDATO.dwCandidato");

    for (int i = 0; i < Count(); ++i) {
        const FilterCondition& c = *at(i);
        // A refusal carries the index of the failing condition. sql is only assigned at the end,
        // so on any refusal it keeps what the caller passed in.
        if (!c.Field)
            return FilterRefusal{FilterRefusal::NoField, i};
        const FilterableField& field = *c.Field;
        // A kind the filter does not know contributes nothing, not even its connector.
        if (field.Kind < KindText || field.Kind > KindTable)
            continue;
        if (auto reason = refusalFor(field, c.Operator, c.Value))
            return FilterRefusal{*reason, i};

        const QString& t = field.Table;
        const QString column = t + QLatin1Char('.') + field.Column;
        const QString& o = c.Operator;
        const bool like = o == OperatorLike;
        // Only used for dynamic fields, whose DynamicKey picks the row of TCandidatoInfDin to
        // test.
        const QString dynamicHead = kDynamicHead + QString::number(field.DynamicKey) + QStringLiteral(" and ");

        // The first condition's connector is never written into the WHERE text, but it still opens
        // the description below.
        if (!w.isEmpty())
            w += c.Connector == ConnectorOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        d += QLatin1Char(' ') + descriptionText(c.Connector) + QLatin1Char(' ');

        switch (field.Kind) {
        case KindTable:
            tables << t.toUpper();
            // SubKind 2 compares the column with the numeric ValueCode; other table fields compare
            // it with the quoted value text.
            if (field.SubKind == 2)
                w += column + o + QString::number(c.ValueCode);
            else
                w += column + o + QLatin1Char(' ') + quoteLiteral(c.Value) + QLatin1Char(' ');
            // Table conditions write their own description, with ValueCode in place of the value
            // text, and skip the common line at the end of the loop.
            d += field.Name + QLatin1Char(' ') + descriptionText(o) + QLatin1Char(' ') + QString::number(c.ValueCode);
            continue;
        case KindList:
            if (field.isDynamic()) {
                w += dynamicHead + QLatin1Char(' ') + kDynamicValue + QLatin1Char(' ');
                // A dynamic list is matched on the stored text, with Like or with the operator
                // against the quoted value.
                w += like ? likeTest(c.Value) : o + QLatin1Char(' ') + quoteLiteral(c.Value);
                w += QStringLiteral(") > 0 ");
            } else {
                // A fixed list value with a code is compared as a number; an entry with code 0 is
                // compared by its text.
                if (c.ValueCode > 0)
                    w += column + o + QString::number(c.ValueCode);
                else
                    w += column + o + QLatin1Char(' ') + quoteLiteral(c.Value) + QLatin1Char(' ');
                tables << t.toUpper();
            }
            break;
        case KindNumber: {
            qint64 number = 0;
            // refusalFor already rejected values that do not parse, so number holds the value that
            // was typed.
            sqltext::parseWholeNumber(c.Value, &number);
            if (field.isDynamic()) {
                // kDynamicNumber turns a stored value that is not numeric into null, so that
                // candidate's row simply fails the test.
                w += dynamicHead + kDynamicNumber + QLatin1Char(' ') + o + QLatin1Char(' ') + QString::number(number) +
                     QStringLiteral(") > 0 ");
            } else {
                w += column + o + QString::number(number);
                tables << t.toUpper();
            }
            break;
        }
        case KindText: {
            // Competences arrive from web CVs in any case: both sides are compared in lower case.
            const bool memo = field.Column == QLatin1String("MCOMPETENCIA");
            const QString value = memo ? c.Value.toLower() : c.Value;
            if (field.isDynamic()) {
                // Other text fields compare the column in upper case against the value as given;
                // values typed in the window are already upper case through its validator.
                w += dynamicHead + (memo ? QStringLiteral(" LOWER(") : QStringLiteral(" UPPER(")) + kDynamicValue +
                     QStringLiteral(") ");
                w += like ? likeTest(value) : o + QLatin1Char(' ') + quoteLiteral(value);
                w += QStringLiteral(") > 0 ");
            } else {
                const QString tested = (memo ? QStringLiteral(" LOWER(") : QStringLiteral("UPPER(")) + column + QLatin1Char(')');
                w += like ? tested + likeTest(value) : tested + o + quoteLiteral(value);
                tables << t.toUpper();
            }
            break;
        }
        }
        d += field.Name + QLatin1Char(' ') + descriptionText(o) + QLatin1Char(' ') + c.Value;
    }

    // Sorting puts equal names next to each other, so the loop drops duplicates by comparing with
    // the last name written. Example: [TCANDIDATO, TB, TCANDIDATO] sorts to [TB, TCANDIDATO,
    // TCANDIDATO] and gives From TB, TCANDIDATO with the join TB.DWCANDIDATO =
    // TCANDIDATO.DWCANDIDATO.
    std::stable_sort(tables.begin(), tables.end(), caseInsensitiveLess);
    QStringList written, joins;
    for (const QString& table : tables) {
        if (!written.isEmpty() && written.last().compare(table, Qt::CaseInsensitive) == 0)
            continue;
        if (!written.isEmpty())
            joins << written.first() + QStringLiteral(".DWCANDIDATO = ") + table + QStringLiteral(".DWCANDIDATO ");
        written << table;
    }
    f = written.join(QStringLiteral(", "));
    j = joins.join(QStringLiteral(" and "));

    // The description is only replaced once the statement has been built without any refusal.
    m_description = d;
    sql = s + QStringLiteral(" From ") + f;
    if (!w.isEmpty()) {
        // The conditions are one group after the joins: an "OU" never escapes the joins.
        if (!j.isEmpty())
            sql += QStringLiteral(" Where ") + j + QStringLiteral(" AND (") + w + QLatin1Char(')');
        else
            sql += QStringLiteral(" Where ") + w;
    }
    return std::nullopt;
}
