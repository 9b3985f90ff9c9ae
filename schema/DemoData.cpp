/*
 * Fills a database with generated demonstration records. Fixed lookup lists, companies and
 * vacancies go in through Inserter, which prepares one statement and runs it once per row.
 * Candidates and their detail rows go in chunks through BatchInserter, whose EXECUTE BLOCK
 * statements run through RawStatement, which writes each value straight into the engine's input
 * message. A seeded Generator draws every random value, so the same seed on the same standard
 * library gives the same data. Keys are drawn from counters before rows go in, and alignCounters
 * raises the counters afterwards; SearchIndexesBuiltAtTheEnd keeps search indexes inactive during
 * the fill and rebuilds them with fresh statistics at the end.
 */
#include "schema/PrepareDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QStringList>

#include <firebird/Interface.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>

namespace schema {

namespace {

// The word lists Generator::pick draws from; each must be non-empty, since pick draws an index
// from 0 to size - 1.
const QStringList kFirstNamesF{
    QStringLiteral("Ana"), QStringLiteral("Maria"), QStringLiteral("Juliana"), QStringLiteral("Fernanda"),
    QStringLiteral("Patrícia"), QStringLiteral("Aline"), QStringLiteral("Camila"), QStringLiteral("Letícia"),
    QStringLiteral("Beatriz"), QStringLiteral("Luíza"), QStringLiteral("Gabriela"), QStringLiteral("Márcia"),
    QStringLiteral("Cláudia"), QStringLiteral("Renata"), QStringLiteral("Simone"), QStringLiteral("Tânia")};
const QStringList kFirstNamesM{
    QStringLiteral("José"), QStringLiteral("João"), QStringLiteral("Antônio"), QStringLiteral("Carlos"),
    QStringLiteral("Paulo"), QStringLiteral("Pedro"), QStringLiteral("Lucas"), QStringLiteral("Marcos"),
    QStringLiteral("Luís"), QStringLiteral("Gabriel"), QStringLiteral("Rafael"), QStringLiteral("Fábio"),
    QStringLiteral("Sérgio"), QStringLiteral("André"), QStringLiteral("Júlio"), QStringLiteral("Márcio")};
const QStringList kSurnames{
    QStringLiteral("Silva"), QStringLiteral("Santos"), QStringLiteral("Oliveira"), QStringLiteral("Souza"),
    QStringLiteral("Rodrigues"), QStringLiteral("Ferreira"), QStringLiteral("Alves"), QStringLiteral("Pereira"),
    QStringLiteral("Lima"), QStringLiteral("Gomes"), QStringLiteral("Costa"), QStringLiteral("Ribeiro"),
    QStringLiteral("Martins"), QStringLiteral("Carvalho"), QStringLiteral("Araújo"), QStringLiteral("Melo"),
    QStringLiteral("Barbosa"), QStringLiteral("Conceição"), QStringLiteral("Magalhães"), QStringLiteral("Gonçalves")};
const QStringList kCities{QStringLiteral("São Paulo"),  QStringLiteral("Campinas"),   QStringLiteral("Santos"),
                          QStringLiteral("Ribeirão Preto"), QStringLiteral("Sorocaba"), QStringLiteral("Jundiaí"),
                          QStringLiteral("São José dos Campos"), QStringLiteral("Piracicaba")};
const QStringList kStreets{QStringLiteral("Rua das Flores"), QStringLiteral("Av. Paulista"),
                           QStringLiteral("Rua XV de Novembro"), QStringLiteral("Rua São João"),
                           QStringLiteral("Av. Brasil"), QStringLiteral("Rua da Consolação"),
                           QStringLiteral("Rua Tiradentes"), QStringLiteral("Av. Getúlio Vargas")};
const QStringList kBairros{QStringLiteral("Centro"), QStringLiteral("Jardim América"), QStringLiteral("Vila Mariana"),
                           QStringLiteral("Moema"), QStringLiteral("Pinheiros"), QStringLiteral("Butantã"),
                           QStringLiteral("Santana"), QStringLiteral("Tatuapé"), QStringLiteral("Lapa"),
                           QStringLiteral("Ipiranga"), QStringLiteral("Perdizes"), QStringLiteral("Mooca")};
const QStringList kFuncoes{
    QStringLiteral("Auxiliar Administrativo"), QStringLiteral("Recepcionista"), QStringLiteral("Secretária Executiva"),
    QStringLiteral("Analista Financeiro"), QStringLiteral("Contador"), QStringLiteral("Vendedor"),
    QStringLiteral("Gerente Comercial"), QStringLiteral("Programador"), QStringLiteral("Analista de Sistemas"),
    QStringLiteral("Técnico em Informática"), QStringLiteral("Motorista"), QStringLiteral("Eletricista"),
    QStringLiteral("Almoxarife"), QStringLiteral("Enfermeiro(a)"), QStringLiteral("Cozinheiro(a)"),
    QStringLiteral("Operador de Telemarketing"), QStringLiteral("Auxiliar de Limpeza"), QStringLiteral("Porteiro"),
    QStringLiteral("Analista de RH"), QStringLiteral("Engenheiro Civil")};
const QStringList kCursos{QStringLiteral("Administração"), QStringLiteral("Ciências Contábeis"),
                          QStringLiteral("Direito"), QStringLiteral("Engenharia Civil"),
                          QStringLiteral("Ciência da Computação"), QStringLiteral("Enfermagem"),
                          QStringLiteral("Técnico em Eletrônica"), QStringLiteral("Informática Básica"),
                          QStringLiteral("Inglês Intermediário"), QStringLiteral("Espanhol"),
                          QStringLiteral("Excel Avançado"), QStringLiteral("Ensino Fundamental"),
                          QStringLiteral("Ensino Médio"), QStringLiteral("Marketing"), QStringLiteral("Logística")};
const QStringList kEscolas{QStringLiteral("Escola Estadual Dom Pedro II"), QStringLiteral("Colégio São Luís"),
                           QStringLiteral("Universidade de São Paulo"), QStringLiteral("Universidade Mackenzie"),
                           QStringLiteral("SENAC"), QStringLiteral("SENAI"), QStringLiteral("FATEC"),
                           QStringLiteral("PUC-Campinas"), QStringLiteral("Unicamp"), QStringLiteral("CCAA")};
const QStringList kEmpresas{QStringLiteral("Padaria Pão Dourado"), QStringLiteral("Metalúrgica Açoforte"),
                            QStringLiteral("Supermercado Bom Preço"), QStringLiteral("Construtora Horizonte"),
                            QStringLiteral("Banco Paulista"), QStringLiteral("Hospital São Camilo"),
                            QStringLiteral("Transportadora Rápida"), QStringLiteral("Loja Magazine Estrela"),
                            QStringLiteral("Softec Sistemas"), QStringLiteral("Restaurante Sabor Caseiro"),
                            QStringLiteral("Têxtil Algodão Nobre"), QStringLiteral("Farmácia Saúde Já")};
const QStringList kSegmentos{QStringLiteral("Indústria"), QStringLiteral("Comércio"), QStringLiteral("Serviços"),
                             QStringLiteral("Saúde"), QStringLiteral("Tecnologia"), QStringLiteral("Construção Civil")};

/// Inserts rows into one table through one prepared statement.
class Inserter {
public:
    // Builds "insert into T (A, B) values (:A, :B)", one named parameter per column, and prepares
    // it once so that each row only binds and executes.
    Inserter(db::Connection& c, db::Transaction& t, const QString& table, const QStringList& columns)
        : m_query(&c, &t)
    {
        QStringList params;
        for (const QString& col : columns)
            params << QLatin1Char(':') + col;
        m_query.setSql(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        m_query.prepare();
    }
    void row(const QVariantList& values)
    {
        // Values are bound by position, so they must follow the column order given to the
        // constructor.
        for (int i = 0; i < values.size(); ++i)
            m_query.params().at(i).setValue(values[i]);
        m_query.execSql();
    }

private:
    db::Query m_query;
};

/// The engine's error as the data layer reports it.
[[noreturn]] void throwDbError(const Firebird::FbException& e)
{
    // The engine's formatted status text is limited to the 1024-byte buffer passed to
    // formatStatus.
    char text[1024];
    Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    throw db::DbError(QString::fromUtf8(text));
}

/// A prepared statement fed in the very message format the engine described for it, so that
/// an execution costs no conversion of the format; the values are written straight into it.
class RawStatement {
public:
    // Prepares in SQL dialect 3 and records, for each input parameter, its type, its data and
    // null-flag offsets in the message, and its length.
    RawStatement(db::Connection& c, db::Transaction& t, const QString& sql)
        : m_status(Firebird::fb_get_master_interface()->getStatus()), m_attachment(c.attachment())
    {
        try {
            const QByteArray text = sql.toUtf8();
            m_statement = m_attachment->prepare(&m_status, t.handle(), unsigned(text.size()), text.constData(), SQL_DIALECT_V6, 0);
            m_meta = m_statement->getInputMetadata(&m_status);
            for (unsigned i = 0, n = m_meta->getCount(&m_status); i < n; ++i)
                m_slots.push_back(Slot{m_meta->getType(&m_status, i) & ~1u, m_meta->getOffset(&m_status, i),
                                       m_meta->getNullOffset(&m_status, i), m_meta->getLength(&m_status, i)});
            // The buffer has the engine's own message length and starts zeroed. Every execute
            // rewrites the null flag of every slot, so a NULL in one row is never taken for the
            // previous row's value.
            m_buffer.assign(m_meta->getMessageLength(&m_status), 0);
        } catch (const Firebird::FbException& e) {
            // A constructor that throws gets no destructor call, so whatever was obtained before
            // the failure is released here before the error is rethrown as a DbError.
            release();
            throwDbError(e);
        }
    }
    ~RawStatement() { release(); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    /// Runs the statement with its parameters from `values` on.
    void execute(db::Transaction& t, const QVariant* values)
    {
        try {
            Firebird::ITransaction* transaction = t.handle();
            // `values` must hold at least as many values as the statement has parameters; they are
            // read in parameter order.
            for (size_t i = 0; i < m_slots.size(); ++i)
                write(transaction, m_slots[i], values[i]);
            // The buffer is sent with the metadata the engine described, so no format conversion
            // takes place.
            m_statement->execute(&m_status, transaction, m_meta, m_buffer.data(), nullptr, nullptr);
        } catch (const Firebird::FbException& e) {
            throwDbError(e);
        }
    }

private:
    struct Slot {
        unsigned type;
        unsigned offset;
        unsigned nullOffset;
        unsigned length;
    };

    void write(Firebird::ITransaction* transaction, const Slot& slot, const QVariant& value)
    {
        unsigned char* data = m_buffer.data() + slot.offset;
        auto* isNull = reinterpret_cast<short*>(m_buffer.data() + slot.nullOffset);
        *isNull = value.isNull() ? -1 : 0;
        if (value.isNull())
            return;
        switch (slot.type) {
        case SQL_SHORT: {
            // The value is narrowed to 16 bits before it is copied.
            const auto n = static_cast<qint16>(value.toInt());
            std::memcpy(data, &n, sizeof n);
            return;
        }
        case SQL_LONG: {
            const qint32 n = value.toInt();
            std::memcpy(data, &n, sizeof n);
            return;
        }
        case SQL_TYPE_DATE: {
            const QDate d = value.toDate();
            // encodeDate turns the calendar date into the engine's ISC_DATE day number.
            const ISC_DATE date = Firebird::fb_get_master_interface()->getUtilInterface()->encodeDate(
                unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            std::memcpy(data, &date, sizeof date);
            return;
        }
        case SQL_VARYING: {
            const QByteArray bytes = value.toString().toUtf8();
            // The limit is checked in UTF-8 bytes, not characters: "São" counts 4 bytes. A VARYING
            // slot holds a 2-byte length followed by that many bytes.
            if (unsigned(bytes.size()) > slot.length)
                throw db::DbError(QStringLiteral("Demo value too long: %1").arg(value.toString()));
            const auto length = static_cast<unsigned short>(bytes.size());
            std::memcpy(data, &length, sizeof length);
            std::memcpy(data + sizeof length, bytes.constData(), length);
            return;
        }
        case SQL_TEXT: {
            const QByteArray bytes = value.toString().toUtf8();
            if (unsigned(bytes.size()) > slot.length)
                throw db::DbError(QStringLiteral("Demo value too long: %1").arg(value.toString()));
            std::memcpy(data, bytes.constData(), size_t(bytes.size()));
            // CHAR values are space-padded to the full slot length: "SP" in a slot of length 4
            // becomes "SP" plus two spaces.
            std::memset(data + bytes.size(), ' ', slot.length - unsigned(bytes.size()));
            return;
        }
        case SQL_BLOB: {
            const QByteArray bytes = value.toString().toUtf8();
            ISC_QUAD id{};
            // The text goes into a new blob as one segment, and the blob's id, not the text, is
            // what the message slot carries.
            Firebird::IBlob* blob = m_attachment->createBlob(&m_status, transaction, &id, 0, nullptr);
            blob->putSegment(&m_status, unsigned(bytes.size()), bytes.constData());
            blob->close(&m_status);
            std::memcpy(data, &id, sizeof id);
            return;
        }
        default:
            // Only the types handled above can be batched; a column of any other type makes the
            // first row throw.
            throw db::DbError(QStringLiteral("Demo data has no writer for the column type %1").arg(slot.type));
        }
    }

    void release()
    {
        // The pointers are cleared after release, so a later call does not release them a second
        // time.
        if (m_meta)
            m_meta->release();
        if (m_statement)
            m_statement->release();
        m_meta = nullptr;
        m_statement = nullptr;
        m_status.dispose();
    }

    // Every engine call gets this wrapper, which turns an error status into a
    // Firebird::FbException; the try blocks catch it and convert it to DbError.
    Firebird::ThrowStatusWrapper m_status;
    Firebird::IAttachment* m_attachment;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IMessageMetadata* m_meta = nullptr;
    std::vector<Slot> m_slots;
    std::vector<unsigned char> m_buffer;
};

/// Inserts rows into one table many at a time: the rows wait here until flush(), which sends
/// them as EXECUTE BLOCKs of several inserts with every value a bound parameter (the engine's
/// versions before 4 have no batch interface), so that a row costs the engine an insert and
/// not a statement. The rows left over from full blocks go in blocks of halving sizes.
class BatchInserter {
public:
    BatchInserter(db::Connection& c, db::Transaction& t, const QString& table, const QStringList& columns)
        : m_connection(c), m_transaction(t), m_table(table), m_columns(columns)
    {
    }

    // Rows are stored flat, one value per column. A row with the wrong number of values shifts
    // every row after it, because pendingRows and flush divide by the column count.
    void row(QVariantList values)
    {
        m_pending.insert(m_pending.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    }
    // For example, 3 columns and 9 pending values make 3 rows.
    int pendingRows() const { return int(m_pending.size() / size_t(m_columns.size())); }
    /// Sets one column of the waiting rows, in their order, to first, first + 1, ...
    void numberPending(int column, int first)
    {
        // Walks one column with the row width as stride. With 9 columns, column 0 and first 100,
        // values 0, 9 and 18 become 100, 101 and 102.
        for (size_t at = size_t(column); at < m_pending.size(); at += size_t(m_columns.size()))
            m_pending[at] = first++;
    }

    void flush()
    {
        const size_t width = size_t(m_columns.size());
        size_t from = 0;
        // Block sizes go 16, 8, 4, 2, 1 and then stay at 1, so every remaining row is eventually
        // sent. With 37 rows: two blocks of 16 (32 sent), no 8, one 4 (36), no 2, one 1 (37).
        for (int rows = kRowsPerBlock; from < m_pending.size(); rows = std::max(1, rows / 2)) {
            const size_t values = size_t(rows) * width;
            while (m_pending.size() - from >= values) {
                statement(rows).execute(m_transaction, m_pending.data() + from);
                from += values;
            }
        }
        // Only the pending values are dropped; the prepared statements stay cached for the next
        // chunk.
        m_pending.clear();
    }

private:
    // Measured on fills of 10,000 candidates: blocks of 8 to 16 inserts cost the engine the
    // least time per row, a fifth less than blocks of one; blocks of 256 cost more than blocks
    // of one.
    static constexpr int kRowsPerBlock = 16;

    // Keeps one prepared RawStatement per block size, prepared on first use. Since sizes only
    // halve down from 16, at most 5 are ever prepared.
    RawStatement& statement(int rows)
    {
        auto& prepared = m_statements[rows];
        if (!prepared)
            prepared = std::make_unique<RawStatement>(m_connection, m_transaction, blockText(rows));
        return *prepared;
    }

    // For table T with columns A, B and 2 rows this yields "execute block (P0_0 type of column T.A
    // = ?, P0_1 type of column T.B = ?, P1_0 ..., P1_1 ...) as begin" followed by two inserts
    // using :P0_0, :P0_1 and :P1_0, :P1_1. Each parameter takes its column's type, so the input
    // message carries the column types that write handles.
    QString blockText(int rows) const
    {
        QStringList parameters;
        QString inserts;
        const QString columnList = m_columns.join(QStringLiteral(", "));
        for (int r = 0; r < rows; ++r) {
            QStringList values;
            for (int c = 0; c < m_columns.size(); ++c) {
                const QString name = QStringLiteral("P%1_%2").arg(r).arg(c);
                parameters << QStringLiteral("%1 type of column %2.%3 = ?").arg(name, m_table, m_columns[c]);
                values << QLatin1Char(':') + name;
            }
            inserts += QStringLiteral("insert into %1 (%2) values (%3);\n").arg(m_table, columnList, values.join(QStringLiteral(", ")));
        }
        return QStringLiteral("execute block (%1) as begin\n%2end").arg(parameters.join(QStringLiteral(", ")), inserts);
    }

    db::Connection& m_connection;
    db::Transaction& m_transaction;
    QString m_table;
    QStringList m_columns;
    std::map<int, std::unique_ptr<RawStatement>> m_statements;
    std::vector<QVariant> m_pending;
};

class Generator {
public:
    // A fixed seed gives a repeatable sequence of draws.
    explicit Generator(unsigned seed) : m_rng(seed) {}
    // Both bounds are inclusive: between(1, 3) returns 1, 2 or 3.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // chance(20) is true for draws 1 to 20 out of 1 to 100.
    bool chance(int percent) { return between(1, 100) <= percent; }
    const QString& pick(const QStringList& l) { return l[between(0, int(l.size()) - 1)]; }
    // Both dates are inclusive, and b must not be before a, or the range passed to between is
    // reversed.
    QDate dateBetween(const QDate& a, const QDate& b) { return a.addDays(between(0, int(a.daysTo(b)))); }
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar('0' + between(0, 9));
        return s;
    }
    QString cpf() { return cpfFromNineDigits(digits(9)); }
    QString phone() { return digits(4) + QLatin1Char('-') + digits(4); }

private:
    std::mt19937 m_rng;
};

// Keys run from 1 to the list's size, in list order.
void insertList(db::Connection& c, db::Transaction& t, const QString& table, const QString& keyCol,
                const QString& textCol, const QStringList& texts)
{
    Inserter ins(c, t, table, {keyCol, textCol});
    for (int i = 0; i < texts.size(); ++i)
        ins.row({i + 1, texts[i]});
}

void execute(db::Connection& c, db::Transaction& t, const QString& sql)
{
    db::Query q(&c, &t);
    q.setSql(sql);
    q.execSql();
}

/// Raises every counter to the highest key of its table, so the windows go on from there. A
/// counter already past it stays: it may have handed out numbers whose rows are gone.
void alignCounters(db::Connection& c)
{
    db::Transaction t(&c);
    // Pairs of a table and its key column; each table's counter is the column WPROX_<table> of
    // TCONTREG.
    const QList<QPair<QString, QString>> counters{
        {QStringLiteral("TFUNCAO"), QStringLiteral("WFUNCAO")},
        {QStringLiteral("TPRETESTE"), QStringLiteral("WPRETESTE")},
        {QStringLiteral("TFORMARECEB"), QStringLiteral("WFORMARECEB")},
        {QStringLiteral("TLISTADOC"), QStringLiteral("WLISTADOC")},
        {QStringLiteral("TCANDIDATO"), QStringLiteral("DWCANDIDATO")},
        {QStringLiteral("TCONFIGINFDIN"), QStringLiteral("DWCAMPOINFDIN")},
        {QStringLiteral("TEMPRESA"), QStringLiteral("DWEMPRESA")},
        {QStringLiteral("TVAGA"), QStringLiteral("DWVAGA")},
        {QStringLiteral("TCANDIDATOCURSO"), QStringLiteral("DWCONTADOR")},
        {QStringLiteral("TCURSOS"), QStringLiteral("DWCURSOS")},
        {QStringLiteral("TBAIRRO"), QStringLiteral("WBAIRRO")},
        {QStringLiteral("TCOR"), QStringLiteral("WCOR")},
        {QStringLiteral("TINDICADOPOR"), QStringLiteral("WINDICADOPOR")},
        {QStringLiteral("TAREAPRETEND"), QStringLiteral("WAREAPRETEND")},
        {QStringLiteral("TSTATUS"), QStringLiteral("WSTATUS")},
        {QStringLiteral("TTPVAGA"), QStringLiteral("WTPVAGA")},
        {QStringLiteral("TTPANUNCIO"), QStringLiteral("WTPANUNCIO")},
        {QStringLiteral("TSEGMENTO"), QStringLiteral("WSEGMENTO")},
        {QStringLiteral("TGRUPOINFDIN"), QStringLiteral("WGRUPO")},
        {QStringLiteral("TVAGACANDSTATUS"), QStringLiteral("BYSTATUS")}};
    // If max(WFUNCAO) is 20 and WPROX_TFUNCAO is 0, the counter becomes 20; if the counter is 25,
    // it stays. For an empty table max is NULL, the comparison is not true, and nothing changes.
    for (const auto& [table, key] : counters)
        execute(c, t, QStringLiteral("update TCONTREG set WPROX_%1 = (select max(%2) from %1) "
                                     "where WPROX_%1 < (select max(%2) from %1)").arg(table, key));
    t.commit();
}

int highestCandidate(db::Connection& c, db::Transaction& t)
{
    db::Query q(&c, &t);
    // coalesce makes an empty table report 0, so the first new key is 1.
    q.setSql(QStringLiteral("select coalesce(max(DWCANDIDATO), 0) from TCANDIDATO"));
    q.open();
    return q.field(0).asInteger();
}

/// Takes `count` numbers from a counter at once and returns the first; the counter then holds
/// the last. A sequence moves outside every transaction, so no one else is handed these.
int takeNumbers(db::Connection& c, db::Transaction& t, const QString& counter, int count)
{
    db::Query q(&c, &t);
    // gen_id adds `count` and returns the new value. With the sequence at 100 and count 2000 it
    // returns 2100, and this returns 101, so keys 101 to 2100 belong to the caller.
    q.setSql(QStringLiteral("select gen_id(GEN_WPROX_%1, %2) from RDB$DATABASE").arg(counter).arg(count));
    q.open();
    return q.field(0).asInteger() - count + 1;
}

QVariantList candidateRow(Generator& g, int key, int formasReceb)
{
    // The same draw picks the first-name list and sets BYSEXO: 2 for female, 1 for male.
    const bool female = g.chance(50);
    const QString name = g.pick(female ? kFirstNamesF : kFirstNamesM) + QLatin1Char(' ') + g.pick(kSurnames) +
                         QLatin1Char(' ') + g.pick(kSurnames);
    const QString first = name.section(QLatin1Char(' '), 0, 0).toLower();
    // The 21 values follow kCandidateColumns one to one. fillDemoData reads the birth date at
    // index 2, so the order must not change.
    return {key,
            name,
            g.dateBetween(QDate(1960, 1, 1), QDate(2006, 12, 31)),
            g.between(1, 6),
            g.pick(kStreets) + QStringLiteral(", ") + QString::number(g.between(10, 2999)),
            g.pick(kCities),
            QStringLiteral("SP"),
            g.digits(5) + QLatin1Char('-') + g.digits(3),
            g.cpf(),
            g.digits(2) + QLatin1Char('.') + g.digits(3) + QLatin1Char('.') + g.digits(3) + QLatin1Char('-') + g.digits(1),
            g.chance(60) ? QVariant(g.between(1, 19)) : QVariant(),
            g.digits(7),
            g.dateBetween(QDate(2020, 1, 1), QDate(2026, 11, 30)),
            g.between(1, formasReceb),
            female ? 2 : 1,
            g.pick(kBairros),
            QStringLiteral("11"),
            g.phone(),
            first + QString::number(key) + QStringLiteral("@exemplo.com.br"),
            g.chance(20) ? QStringLiteral("S") : QStringLiteral("N"),
            g.chance(15) ? QStringLiteral("S") : QStringLiteral("N")};
}

// Column order shared by Inserter and BatchInserter for TCANDIDATO; it must match candidateRow.
const QStringList kCandidateColumns{
    QStringLiteral("DWCANDIDATO"),  QStringLiteral("SNOME"),       QStringLiteral("DTDATANASC"),
    QStringLiteral("BYESTCIVIL"),   QStringLiteral("SENDERECO"),   QStringLiteral("SCIDADE"),
    QStringLiteral("SUF"),          QStringLiteral("SCEP"),        QStringLiteral("SCPF"),
    QStringLiteral("SRG"),          QStringLiteral("BYCATEGHABILIT"), QStringLiteral("SCARTPROF"),
    QStringLiteral("DTDATACADASTRO"), QStringLiteral("WFORMARECEB"), QStringLiteral("BYSEXO"),
    QStringLiteral("SBAIRRO"),      QStringLiteral("SDDD1"),       QStringLiteral("SFONE1"),
    QStringLiteral("SEMAIL"),       QStringLiteral("BTRABALHANDO"), QStringLiteral("SFUMANTE")};

/// Names from a one-column query, read in a transaction of its own.
QStringList names(db::Connection& c, const QString& sql)
{
    // The read runs and commits in its own transaction, apart from any transaction of the caller.
    db::Transaction t(&c);
    db::Query q(&c, &t);
    q.setSql(sql);
    QStringList list;
    // Names are trimmed because the engine's system tables store them space-padded.
    for (q.open(); !q.eof(); q.next())
        list << q.field(0).asString().trimmed();
    q.close();
    t.commit();
    return list;
}

void executeAlone(db::Connection& c, const QString& sql)
{
    db::Transaction t(&c);
    execute(c, t, sql);
    t.commit();
}

/// Keeps the search indexes of the tables a fill writes inactive while it runs, so each is built
/// once at the end by a sort instead of row by row into pages spread over the whole index; then
/// recomputes the statistics of every index, which the engine keeps only from the last build and
/// which the optimizer needs to prefer an index to a full scan. Indexes of keys stay (the engine
/// needs them to check each row).
class SearchIndexesBuiltAtTheEnd {
public:
    // Selects the active user indexes of the candidate tables that back no constraint, so primary,
    // unique and foreign key indexes stay active.
    explicit SearchIndexesBuiltAtTheEnd(db::Connection& c) : m_connection(c)
    {
        m_indexes = names(c, QStringLiteral(
            "select I.RDB$INDEX_NAME from RDB$INDICES I where coalesce(I.RDB$SYSTEM_FLAG, 0) = 0 "
            "and coalesce(I.RDB$INDEX_INACTIVE, 0) = 0 and I.RDB$RELATION_NAME in ('TCANDIDATO', 'TCANDIDATOCURSO', "
            "'TCANDIDATOEMPREGO', 'TCANDIDATOFUNCAO', 'TCANDIDATOAVALIACAO', 'TCANDIDATOINFDIN', 'TVAGACANDIDATO') "
            "and not exists (select 1 from RDB$RELATION_CONSTRAINTS C where C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"));
        // Each index is switched off in a transaction of its own.
        for (const QString& index : m_indexes)
            executeAlone(c, QStringLiteral("alter index %1 inactive").arg(index));
    }
    // Covers the case where the fill throws before calling build(). Errors are swallowed because a
    // destructor running during unwinding must not throw.
    ~SearchIndexesBuiltAtTheEnd()
    {
        try {
            build();
        } catch (...) {
        }
    }
    SearchIndexesBuiltAtTheEnd(const SearchIndexesBuiltAtTheEnd&) = delete;
    SearchIndexesBuiltAtTheEnd& operator=(const SearchIndexesBuiltAtTheEnd&) = delete;

    void build()
    {
        // takeFirst empties the list as it goes, so an index already reactivated is not touched
        // again by a later build.
        while (!m_indexes.isEmpty())
            executeAlone(m_connection, QStringLiteral("alter index %1 active").arg(m_indexes.takeFirst()));
        // Statistics are recomputed for every user index in the database, not only those just
        // rebuilt.
        for (const QString& index : names(m_connection, QStringLiteral(
                 "select RDB$INDEX_NAME from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0")))
            executeAlone(m_connection, QStringLiteral("set statistics index %1").arg(index));
    }

private:
    db::Connection& m_connection;
    QStringList m_indexes;
};

} // namespace

// Appends candidates only, with no detail rows. Keys continue from the highest existing key rather
// than from a counter, and the counters are aligned afterwards.
void addBareCandidates(db::Connection& connection, int count, unsigned seed)
{
    db::Transaction t(&connection);
    Generator g(seed);
    const int start = highestCandidate(connection, t);
    Inserter candidates(connection, t, QStringLiteral("TCANDIDATO"), kCandidateColumns);
    for (int i = 1; i <= count; ++i) {
        // A formasReceb of 1 sets every candidate's WFORMARECEB to 1.
        QVariantList row = candidateRow(g, start + i, 1);
        candidates.row(row);
    }
    t.commit();
    alignCounters(connection);
}

void fillDemoData(db::Connection& connection, int candidateCount, unsigned seed)
{
    constexpr int kMostCoursesPerCandidate = 3;
    // Declared before the transaction, so on an exception the transaction is destroyed first and
    // the indexes are rebuilt afterwards.
    SearchIndexesBuiltAtTheEnd indexes(connection);
    db::Transaction t(&connection);
    Generator g(seed);

    insertList(connection, t, QStringLiteral("TFUNCAO"), QStringLiteral("WFUNCAO"), QStringLiteral("SDESCRFUNCAO"), kFuncoes);
    // One update fills both text columns of every function row, built from each row's own
    // description.
    execute(connection, t, QStringLiteral("update TFUNCAO set MRESPONSAB = 'Atender às rotinas da função ' || SDESCRFUNCAO, "
                                          "MREQUISITOS = 'Experiência mínima de 6 meses'"));
    Inserter pretestes(connection, t, QStringLiteral("TPRETESTE"),
                       {QStringLiteral("WPRETESTE"), QStringLiteral("SDESCRPRETESE"), QStringLiteral("SPATHARQUIVO")});
    const QStringList testes{QStringLiteral("Teste de Português"), QStringLiteral("Teste de Matemática"),
                             QStringLiteral("Teste de Digitação"), QStringLiteral("Teste Psicotécnico"),
                             QStringLiteral("Teste de Informática")};
    for (int i = 0; i < testes.size(); ++i)
        pretestes.row({i + 1, testes[i], QString()});
    Inserter formas(connection, t, QStringLiteral("TFORMARECEB"), {QStringLiteral("WFORMARECEB"), QStringLiteral("SDESCRFORMARECEB")});
    const QStringList formasTexto{QStringLiteral("Pessoalmente"), QStringLiteral("E-mail"),
                                  QStringLiteral("Indicação"), QStringLiteral("Anúncio em Jornal")};
    for (int i = 0; i < formasTexto.size(); ++i)
        formas.row({i + 2, formasTexto[i]}); // 1 is "Korvane Web"
    const int formasReceb = int(formasTexto.size()) + 1;
    Inserter listas(connection, t, QStringLiteral("TLISTADOC"),
                    {QStringLiteral("WLISTADOC"), QStringLiteral("SDESCRLISTADOC"), QStringLiteral("MDOCUMENTOS")});
    listas.row({1, QStringLiteral("Admissão"), QStringLiteral("Carteira de Trabalho\nRG e CPF\nComprovante de residência\n2 fotos 3x4")});
    listas.row({2, QStringLiteral("Estágio"), QStringLiteral("Declaração de matrícula\nRG e CPF")});
    listas.row({3, QStringLiteral("Temporário"), QStringLiteral("RG e CPF\nComprovante de residência")});

    insertList(connection, t, QStringLiteral("TBAIRRO"), QStringLiteral("WBAIRRO"), QStringLiteral("SBAIRRO"), kBairros);
    insertList(connection, t, QStringLiteral("TCOR"), QStringLiteral("WCOR"), QStringLiteral("SCOR"),
               {QStringLiteral("Branca"), QStringLiteral("Parda"), QStringLiteral("Preta"), QStringLiteral("Amarela"), QStringLiteral("Indígena")});
    insertList(connection, t, QStringLiteral("TINDICADOPOR"), QStringLiteral("WINDICADOPOR"), QStringLiteral("SINDICADOPOR"),
               {QStringLiteral("Cliente"), QStringLiteral("Funcionário"), QStringLiteral("Amigo"), QStringLiteral("Escola")});
    const QStringList areas{QStringLiteral("Administrativa"), QStringLiteral("Financeira"), QStringLiteral("Comercial"),
                            QStringLiteral("Tecnologia"), QStringLiteral("Saúde"), QStringLiteral("Produção"),
                            QStringLiteral("Logística"), QStringLiteral("Recursos Humanos")};
    insertList(connection, t, QStringLiteral("TAREAPRETEND"), QStringLiteral("WAREAPRETEND"), QStringLiteral("SAREAPRETEND"), areas);
    insertList(connection, t, QStringLiteral("TSTATUS"), QStringLiteral("WSTATUS"), QStringLiteral("SSTATUS"),
               {QStringLiteral("Aberta"), QStringLiteral("Fechada"), QStringLiteral("Suspensa")});
    insertList(connection, t, QStringLiteral("TTPVAGA"), QStringLiteral("WTPVAGA"), QStringLiteral("STPVAGA"),
               {QStringLiteral("Efetiva"), QStringLiteral("Temporária"), QStringLiteral("Estágio")});
    insertList(connection, t, QStringLiteral("TTPANUNCIO"), QStringLiteral("WTPANUNCIO"), QStringLiteral("STPANUNCIO"),
               {QStringLiteral("Jornal"), QStringLiteral("Internet"), QStringLiteral("Rádio")});
    insertList(connection, t, QStringLiteral("TSEGMENTO"), QStringLiteral("WSEGMENTO"), QStringLiteral("SSEGMENTO"), kSegmentos);
    insertList(connection, t, QStringLiteral("TCURSOS"), QStringLiteral("DWCURSOS"), QStringLiteral("SNOMECURSO"), kCursos);
    const QStringList situacoes{QStringLiteral("Selecionado"), QStringLiteral("Em entrevista"),
                                QStringLiteral("Aprovado"), QStringLiteral("Reprovado"), QStringLiteral("Contratado")};
    insertList(connection, t, QStringLiteral("TVAGACANDSTATUS"), QStringLiteral("BYSTATUS"), QStringLiteral("SDESCRSTATUS"), situacoes);

    Inserter grupos(connection, t, QStringLiteral("TGRUPOINFDIN"),
                    {QStringLiteral("WGRUPO"), QStringLiteral("SNOMEGRUPO"), QStringLiteral("SEXIBIR")});
    grupos.row({1, QStringLiteral("Disponibilidade"), QStringLiteral("S")});
    grupos.row({2, QStringLiteral("Outras Informações"), QStringLiteral("S")});
    Inserter campos(connection, t, QStringLiteral("TCONFIGINFDIN"),
                    {QStringLiteral("DWCAMPOINFDIN"), QStringLiteral("BYGRUPOINFDIN"), QStringLiteral("SNOMECAMPO"),
                     QStringLiteral("BYTIPOCAMPO"), QStringLiteral("STIPOCAMPOCOMPL"), QStringLiteral("SEXIBIR")});
    // The four fields get keys 1 to 4. The candidate values below use the same keys, so any change
    // here must change them too.
    campos.row({1, 1, QStringLiteral("Turno"), 3, QStringLiteral("Manhã;Tarde;Noite;Integral"), QStringLiteral("S")});
    campos.row({2, 1, QStringLiteral("Disponível para viagens"), 3, QStringLiteral("Sim;Não"), QStringLiteral("S")});
    campos.row({3, 2, QStringLiteral("Pretensão salarial"), 2, QString(), QStringLiteral("S")});
    campos.row({4, 2, QStringLiteral("Hobbies"), 1, QString(), QStringLiteral("S")});

    Inserter empresas(connection, t, QStringLiteral("TEMPRESA"),
                      {QStringLiteral("DWEMPRESA"), QStringLiteral("SNOMEFANTASIA"), QStringLiteral("SRAZAOSOCIAL"),
                       QStringLiteral("SENDERECO"), QStringLiteral("SBAIRRO"), QStringLiteral("SCIDADE"), QStringLiteral("SUF"),
                       QStringLiteral("SCEP"), QStringLiteral("SCNPJ"), QStringLiteral("DTDATACADASTRO"), QStringLiteral("SDDD1"),
                       QStringLiteral("SFONE1"), QStringLiteral("SEMAIL"), QStringLiteral("SPESSOACONTATO")});
    // Company keys run from 1 to 12, and vacancies draw their DWEMPRESA from the same range.
    for (int i = 0; i < kEmpresas.size(); ++i)
        empresas.row({i + 1, kEmpresas[i], kEmpresas[i] + QStringLiteral(" Ltda."),
                      g.pick(kStreets) + QStringLiteral(", ") + QString::number(g.between(10, 999)), g.pick(kBairros),
                      g.pick(kCities), QStringLiteral("SP"), g.digits(5) + QLatin1Char('-') + g.digits(3),
                      g.digits(2) + QLatin1Char('.') + g.digits(3) + QLatin1Char('.') + g.digits(3) + QStringLiteral("/0001-") + g.digits(2),
                      g.dateBetween(QDate(2019, 1, 1), QDate(2026, 6, 30)), QStringLiteral("11"), g.phone(),
                      QStringLiteral("rh@empresa%1.com.br").arg(i + 1),
                      g.pick(kFirstNamesF) + QLatin1Char(' ') + g.pick(kSurnames)});

    Inserter vagas(connection, t, QStringLiteral("TVAGA"),
                   {QStringLiteral("DWVAGA"), QStringLiteral("SDESCRVAGA"), QStringLiteral("DWEMPRESA"), QStringLiteral("SSEGMENTO"),
                    QStringLiteral("DTABERTURA"), QStringLiteral("DTFECHAMENTO"), QStringLiteral("SNMRESPONS"),
                    QStringLiteral("STIPOVAGA"), QStringLiteral("FSALARIO"), QStringLiteral("SSITUACAO"),
                    QStringLiteral("SFORMAANUNCIO"), QStringLiteral("SSIGLAVAGA"), QStringLiteral("SSALARIO")});
    const int vagaCount = 25;
    for (int i = 1; i <= vagaCount; ++i) {
        const QDate opened = g.dateBetween(QDate(2025, 1, 1), QDate(2026, 11, 30));
        // An open vacancy gets no closing date and the situation "Aberta"; a closed one closes 10
        // to 90 days after opening.
        const bool open = g.chance(60);
        // Salaries are multiples of 100 from 1500 to 12000, and SSALARIO shows them with two
        // decimals: 2300 becomes "R$ 2300.00".
        const double salary = g.between(15, 120) * 100.0;
        vagas.row({i, g.pick(kFuncoes), g.between(1, int(kEmpresas.size())), g.pick(kSegmentos), opened,
                   open ? QVariant() : QVariant(opened.addDays(g.between(10, 90))),
                   g.pick(kFirstNamesM) + QLatin1Char(' ') + g.pick(kSurnames),
                   g.chance(70) ? QStringLiteral("Efetiva") : QStringLiteral("Temporária"), salary,
                   open ? QStringLiteral("Aberta") : QStringLiteral("Fechada"),
                   g.chance(50) ? QStringLiteral("Internet") : QStringLiteral("Jornal"),
                   QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0')),
                   QStringLiteral("R$ %1").arg(salary, 0, 'f', 2)});
    }

    BatchInserter candidatos(connection, t, QStringLiteral("TCANDIDATO"), kCandidateColumns);
    BatchInserter cursos(connection, t, QStringLiteral("TCANDIDATOCURSO"),
                         {QStringLiteral("DWCONTADOR"), QStringLiteral("DWCANDIDATO"), QStringLiteral("SENTIDADE"),
                          QStringLiteral("BYGRAUINSTRUCAO"), QStringLiteral("BYSITUACAO"), QStringLiteral("DTINICIO"),
                          QStringLiteral("DTTERMINO"), QStringLiteral("SCARGAHORARIA"), QStringLiteral("DWCURSO")});
    BatchInserter empregos(connection, t, QStringLiteral("TCANDIDATOEMPREGO"),
                           {QStringLiteral("DWCANDIDATO"), QStringLiteral("SNOMEEMPRESA"), QStringLiteral("DTENTRADA"),
                            QStringLiteral("DTSAIDA"), QStringLiteral("SCARGO"), QStringLiteral("BYMOTIVOSAIDA"),
                            QStringLiteral("SATIVIDADES")});
    BatchInserter funcoes(connection, t, QStringLiteral("TCANDIDATOFUNCAO"), {QStringLiteral("DWCANDIDATO"), QStringLiteral("WFUNCAO")});
    BatchInserter avaliacoes(connection, t, QStringLiteral("TCANDIDATOAVALIACAO"),
                             {QStringLiteral("DWCANDIDATO"), QStringLiteral("BYTIPO"), QStringLiteral("DTAVALIACAO"),
                              QStringLiteral("MAVALIACAO"), QStringLiteral("WPRETESTE"), QStringLiteral("WFUNCIONARIO"),
                              QStringLiteral("BYRESULTADO")});
    BatchInserter valores(connection, t, QStringLiteral("TCANDIDATOINFDIN"),
                          {QStringLiteral("DWCANDIDATO"), QStringLiteral("DWCAMPOINFDIN"), QStringLiteral("SVALORCAMPO")});
    BatchInserter processos(connection, t, QStringLiteral("TVAGACANDIDATO"),
                            {QStringLiteral("DWVAGA"), QStringLiteral("DWCANDIDATO"), QStringLiteral("SINFCOMPL"),
                             QStringLiteral("DTSELECAO"), QStringLiteral("BYSTATUS")});
    const QStringList turnos{QStringLiteral("Manhã"), QStringLiteral("Tarde"), QStringLiteral("Noite"), QStringLiteral("Integral")};
    const QStringList hobbies{QStringLiteral("Leitura"), QStringLiteral("Futebol"), QStringLiteral("Música"), QStringLiteral("Culinária")};
    // The candidates go in chunks, each with its details: the keys of a chunk are taken from
    // their counters at once (so the program's next numbers follow them, and a number taken is
    // never taken again even if the fill fails), its rows are sent in blocks, candidates before
    // the rows that refer to them, and every few chunks the work is committed, which bounds what
    // the engine keeps to undo the fill.
    constexpr int kCandidatesPerChunk = 2000;
    constexpr int kChunksPerCommit = 25;
    // With 4500 candidates the chunks hold 2000, 2000 and 500 rows. With 60000, commits follow
    // chunk 25 (50000 candidates) and the last chunk, 30.
    for (int done = 0, chunk = 0; done < candidateCount; done += kCandidatesPerChunk, ++chunk) {
        const int count = std::min(kCandidatesPerChunk, candidateCount - done);
        const int firstKey = takeNumbers(connection, t, QStringLiteral("TCANDIDATO"), count);
        for (int c = firstKey; c < firstKey + count; ++c) {
            QVariantList row = candidateRow(g, c, formasReceb);
            // Index 2 is DTDATANASC in kCandidateColumns.
            const QDate birth = row[2].toDate();
            candidatos.row(std::move(row));
            for (int k = 0, n = g.between(1, kMostCoursesPerCandidate); k < n; ++k) {
                // Courses start 7 to 30 years after birth and end 1 to 4 years after they start.
                const QDate start = g.dateBetween(birth.addYears(7), birth.addYears(30));
                // DWCONTADOR stays NULL until numberPending fills it before the flush.
                cursos.row({QVariant(), c, g.pick(kEscolas), g.between(1, 7), g.between(1, 3), start,
                            start.addYears(g.between(1, 4)), g.between(20, 400), g.between(1, int(kCursos.size()))});
            }
            QStringList used;
            for (int k = 0, n = g.between(0, 3); k < n; ++k) {
                const QString empresa = g.pick(kEmpresas);
                // A repeated company is skipped while its draw is still spent, so a candidate can
                // get fewer jobs than n.
                if (used.contains(empresa))
                    continue;
                used << empresa;
                // The latest birth date, 2006-12-31, plus 18 years gives 2024-12-31, which is
                // still before the upper bound, so the range is never reversed.
                const QDate in = g.dateBetween(birth.addYears(18), QDate(2025, 12, 31));
                const bool left = g.chance(70);
                // The job title is cut to 30 characters.
                empregos.row({c, empresa, in, left ? QVariant(in.addDays(g.between(90, 2000))) : QVariant(),
                              g.pick(kFuncoes).left(30), left ? QVariant(g.between(1, 4)) : QVariant(),
                              QStringLiteral("Rotinas de ") + g.pick(kFuncoes).toLower()});
            }
            QList<int> wanted;
            // Repeated function draws are dropped, so each candidate gets 1 to 3 distinct
            // functions.
            for (int k = 0, n = g.between(1, 3); k < n; ++k) {
                const int f = g.between(1, int(kFuncoes.size()));
                if (!wanted.contains(f)) {
                    wanted << f;
                    funcoes.row({c, f});
                }
            }
            if (g.chance(40)) {
                const QDate day = g.dateBetween(QDate(2025, 1, 1), QDate(2026, 11, 30));
                // Type 1 evaluations carry no pre-test; type 2 refers to one of the pre-test keys
                // 1 to 5.
                avaliacoes.row({c, 1, day, QStringLiteral("Candidato comunicativo, boa apresentação."), QVariant(), 1, g.between(1, 3)});
                if (g.chance(50))
                    avaliacoes.row({c, 2, day, QStringLiteral("Resultado dentro do esperado."), g.between(1, int(testes.size())), 1, g.between(1, 3)});
            }
            // Every candidate gets one value for each of the four dynamic fields, keys 1 to 4.
            valores.row({c, 1, g.pick(turnos)});
            valores.row({c, 2, g.chance(50) ? QStringLiteral("Sim") : QStringLiteral("Não")});
            valores.row({c, 3, QString::number(g.between(15, 80) * 100)});
            valores.row({c, 4, g.pick(hobbies)});
            if (g.chance(25))
                processos.row({g.between(1, vagaCount), c, QStringLiteral("Perfil adequado à vaga"),
                               g.dateBetween(QDate(2025, 6, 1), QDate(2026, 11, 30)), g.between(1, int(situacoes.size()))});
        }
        // Numbered from the counter the schooling trigger draws on; taken before the rows go in,
        // the trigger finds each number given already and leaves the counter alone.
        cursos.numberPending(0, takeNumbers(connection, t, QStringLiteral("TCANDIDATOCURSO"), cursos.pendingRows()));
        // Candidates are flushed before the tables that refer to them, so each detail row's
        // candidate already exists when it goes in.
        for (BatchInserter* rows : {&candidatos, &cursos, &empregos, &funcoes, &avaliacoes, &valores, &processos})
            rows->flush();
        if ((chunk + 1) % kChunksPerCommit == 0 || done + count == candidateCount)
            t.commit();
    }
    // With a candidateCount of 0 the loop never runs, and this commit is what stores the lookup
    // lists, companies and vacancies.
    if (t.isActive())
        t.commit();
    // The indexes are rebuilt only after all data is committed; the counters are then aligned in a
    // transaction of their own.
    indexes.build();
    alignCounters(connection);
    // The demonstration's records are nobody's work: its change log starts empty.
    executeAlone(connection, QStringLiteral("EXECUTE BLOCK AS BEGIN "
                                            "IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TLOGALTERACAO')) THEN "
                                            "EXECUTE STATEMENT 'DELETE FROM TLOGALTERACAO'; END"));
}

} // namespace schema
