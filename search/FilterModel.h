#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
class Transaction;
} // namespace db

/// An ordered list of owned items with the index of the item last fetched (the shape of every
/// list of the filter model).
template <typename T>
class OwningList {
public:
    /// Index of the item last fetched with Item() or added with AddNew(); -1 when none.
    int Current = -1;

    /// Appends the item; returns its index.
    int Add(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return int(m_items.size()) - 1;
    }
    int Count() const { return int(m_items.size()); }
    /// Makes the item at `index` current and returns it.
    T* Item(int index)
    {
        Current = index;
        return m_items.at(size_t(index)).get();
    }
    const T* at(int index) const { return m_items.at(size_t(index)).get(); }
    /// Appends an empty item and makes it current.
    T* AddNew()
    {
        Current = Add(std::make_unique<T>());
        return m_items.back().get();
    }
    /// Removes the current item; the one before it becomes current.
    void DeleteCurrent()
    {
        if (Current < 0 || Current >= Count())
            return;
        m_items.erase(m_items.begin() + Current);
        --Current;
    }
    void Clear()
    {
        m_items.clear();
        Current = -1;
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

/// One entry of a value list.
struct ListValue {
    int Code = 0;  // 0 when the entry has none
    QString Text;
};
class ListValues final : public OwningList<ListValue> {
public:
    void AddValue(int code, const QString& text);
};

/// Kinds of value of a filterable field.
enum FieldKind : quint8 { KindText = 1, KindNumber = 2, KindList = 3, KindTable = 4 };

/// One filterable field: a row of TCAMPOSFILTRO or a dynamic information field.
struct FilterableField {
    int Id = 0;  // TCAMPOSFILTRO.ID, or 9000 + the dynamic field's key
    QString Group;
    QString Name;
    QString Column;
    QString Table;
    QString AuxTable;
    quint8 Kind = 0;
    QString Complement;
    int DynamicKey = -1;  // the dynamic field's key; -1 for a TCAMPOSFILTRO row
    ListValues Values;
    QString AuxKeyColumn;
    QString AuxTextColumn;
    quint8 SubKind = 0;

    bool isDynamic() const { return DynamicKey >= 1; }
};

/// Why loading the catalogue reported a field: the window shows ERRCARCAMPO, with ": " and the
/// field's name unless `auxiliaryTable` (the value list of one field could not be read).
struct CatalogueError {
    QString fieldName;
    bool auxiliaryTable = false;
    QString detail;  // the server's text
};

/// The catalogue of filterable fields: the shown dynamic fields (by group and name), then the
/// rows of TCAMPOSFILTRO (by name).
class FieldCatalogue final : public OwningList<FilterableField> {
public:
    /// Reads the catalogue through the connection and transaction. Never throws: the errors met
    /// are returned in order, and what was read before an error stays in the list.
    std::vector<CatalogueError> Load(db::Connection& connection, db::Transaction& transaction);
    /// The first descriptor with that identifier, in list order; null when none.
    FilterableField* FindById(int id);

    /// Pairs the texts and codes of a fixed list: texts split as option lists are, codes split at
    /// every ";" and taken by position; a code that is not a whole positive number, or missing,
    /// is 0. A text with a code is the code's word, shown in the interface's language; a text
    /// without one is also the value compared ("S", "N"), and stays as it is.
    static void fillFixedList(ListValues& values, const QString& texts, const QString& codes);

    /// The context of the program's own filterable fields' groups and names: a language file
    /// translates them in its "[filter]" section, keyed by the Portuguese text the database
    /// holds. The operator's own fields are shown as he named them.
    static constexpr char kTextContext[] = "filter";

private:
    static void loadTableValues(db::Connection& connection, db::Transaction& transaction, FilterableField& d,
                                std::vector<CatalogueError>& errors);
};

/// One condition.
struct FilterCondition {
    int FieldId = 0;
    QString Connector;  // "E" or "OU"
    QString Operator;   // "=", ">", "<", ">=", "<=" or "Como"
    QString Value;
    int ValueCode = 0;  // the chosen list entry's code (kinds 3 and 4)
    FilterableField* Field = nullptr;  // not owned: the catalogue outlives the conditions
};

/// One column to show.
struct DisplayColumn {
    QString Table;
    QString Column;
    QString Label;
};
class DisplayColumns final : public OwningList<DisplayColumn> {};

/// Why BuildSql refused the conditions.
struct FilterRefusal {
    enum Reason {
        LikeOnNonText,  // "Como" on a number, fixed list or table field (ERROPERCOMO)
        NoOperator,     // no operator, or one the filter does not know
        NotANumber,     // a number field's value is not a whole number
        NoField,        // the condition names no field
        ValueTooLong,   // longer than a literal of the statement may be
    };
    Reason reason;
    int condition;  // index in the list
};

/// The operator's conditions and the columns to show; builds the statement.
class CandidateFilter final : public OwningList<FilterCondition> {
public:
    static const QString OperatorLike;  // "Como"
    static const QString ConnectorAnd;  // "E"
    static const QString ConnectorOr;   // "OU"
    /// The operator codes, in the order the window offers them.
    static const QStringList& Operators();
    /// The longest value a condition takes: written as a literal, doubled quotes and escaped
    /// wildcards included, it stays within what the server accepts (16,383 characters).
    static constexpr int MaxValueLength = 8000;

    DisplayColumns Columns;

    /// True when a condition has that field, operator and value (the connector is not compared).
    bool Exists(int fieldId, const QString& op, const QString& value) const;
    /// Whether a condition on `field` with operator `op` would be refused, and why.
    static std::optional<FilterRefusal::Reason> refusalFor(const FilterableField& field, const QString& op,
                                                           const QString& value);

    /// Builds the statement into `sql` and sets Description. When a condition is refused,
    /// returns why and leaves `sql` and Description as they were.
    std::optional<FilterRefusal> BuildSql(QString& sql);
    const QString& Description() const { return m_description; }

    /// Texts written into the description instead of the connector and operator codes (the
    /// window gives the translated ones); a code without a text is written as it is.
    void setDescriptionTexts(QHash<QString, QString> texts) { m_descriptionTexts = std::move(texts); }

private:
    QString descriptionText(const QString& code) const { return m_descriptionTexts.value(code, code); }

    QString m_description;
    QHash<QString, QString> m_descriptionTexts;
};
