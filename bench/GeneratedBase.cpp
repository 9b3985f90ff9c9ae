/*
 * Builds, caches and times the generated benchmark bases, and runs isql-fb on scripts written
 * beside them. generatedBase names a base after its candidate count and a SHA-1 digest of the
 * schema script and both SQL templates, and fills it only when that file is absent: fill prepares
 * the schema, turns off forced writes, inserts the catalogues, then the candidates in committed
 * blocks, and recomputes index statistics. writeIsqlScript writes each statement twice, a warming
 * pass then a measured one. runIsql parses isql-fb's output into plans, row counts and elapsed
 * times, and timeIsql reports only the second pass's figures as the iteration time.
 */
#include "bench/GeneratedBase.h"

#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace bench {

namespace {

// Catalogs, companies, vacancies and the two dynamic fields. %1: the candidates to come (the
// schooling counter is moved above their numbers first, so that its trigger never has to).
const char* const kCatalogs = R"(execute block as
declare n integer;
begin
  n = 1; while (n <= 200) do begin insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (:n, 'Função ' || :n); n = n + 1; end
  n = 2; while (n <= 8) do begin insert into TFORMARECEB (WFORMARECEB, SDESCRFORMARECEB) values (:n, 'Forma ' || :n); n = n + 1; end
  n = 1; while (n <= 50) do begin insert into TCURSOS (DWCURSOS, SNOMECURSO) values (:n, 'Curso ' || :n); n = n + 1; end
  n = 1; while (n <= 20) do begin insert into TAREAPRETEND (WAREAPRETEND, SAREAPRETEND) values (:n, 'Área ' || :n); n = n + 1; end
  n = 1; while (n <= 10) do begin insert into TINDICADOPOR (WINDICADOPOR, SINDICADOPOR) values (:n, 'Indicação ' || :n); n = n + 1; end
  n = 1; while (n <= 5) do begin insert into TCOR (WCOR, SCOR) values (:n, 'Cor ' || :n); n = n + 1; end
  n = 1; while (n <= 5000) do begin
    insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA, SCIDADE, SUF) values (:n, 'Empresa ' || :n, 'Cidade ' || (1 + mod(:n, 100)), 'SP');
    n = n + 1;
  end
  n = 1; while (n <= 20000) do begin
    insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSITUACAO)
    values (:n, 'Vaga ' || :n, 1 + mod(:n * 7, 5000), iif(mod(:n, 3) = 0, 'Fechada', 'Aberta'));
    n = n + 1;
  end
  insert into TGRUPOINFDIN (WGRUPO, SNOMEGRUPO, SEXIBIR) values (1, 'Perfil', 'S');
  insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR)
  values (1, 1, 'Turno', 3, 'Manhã;Tarde;Noite', 'S');
  insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR)
  values (2, 1, 'Pretensão Salarial', 2, null, 'S');
  update TCONTREG set WPROX_TFUNCAO = 200, WPROX_TFORMARECEB = 8, WPROX_TCURSOS = 50, WPROX_TAREAPRETEND = 20,
      WPROX_TINDICADOPOR = 10, WPROX_TCOR = 5, WPROX_TEMPRESA = 5000, WPROX_TVAGA = 20000, WPROX_TGRUPOINFDIN = 1,
      WPROX_TCONFIGINFDIN = 2, WPROX_TCANDIDATO = %1, WPROX_TCANDIDATOCURSO = 2 * %1 + 1;
end)";

// Candidates %1 to %2 with their details.
const char* const kCandidates = R"(execute block as
declare n integer = %1;
declare k integer;
declare s varchar(11);
declare h bigint;
begin
  while (n <= %2) do begin
    s = lpad(:n, 11, '0');
    -- A pseudo-random number of the candidate (a Lehmer step), so that the city, the sex, the
    -- neighbourhood, the competences and the shift are not tied to each other through n.
    h = mod(:n * 950706376, 2147483647);
    insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATANASC, BYESTCIVIL, SCIDADE, SUF, SBAIRRO, SCPF, DTDATACADASTRO,
        WFORMARECEB, BYSEXO, SINDICADOPOR, SAREAPRETEND, SDDD1, SFONE1, SEMAIL, SCORPELE, MCOMPETENCIA, SFUMANTE,
        SGOSTACRIANCA, SGOSTAANIMAIS)
    values (:n,
        decode(mod(:n, 12), 0, 'Maria', 1, 'José', 2, 'Ana', 3, 'João', 4, 'Francisca', 5, 'Antônio', 6, 'Adriana',
               7, 'Carlos', 8, 'Juliana', 9, 'Paulo', 10, 'Márcia', 11, 'Pedro') || ' ' ||
        decode(mod(:n / 12, 10), 0, 'Silva', 1, 'Santos', 2, 'Oliveira', 3, 'Souza', 4, 'Lima', 5, 'Pereira',
               6, 'Ferreira', 7, 'Costa', 8, 'Rodrigues', 9, 'Almeida') || ' ' || :n,
        dateadd(mod(:n * 37, 14600) day to date '1950-01-01'), 1 + mod(:n, 6), 'Cidade ' || (1 + mod(:h, 100)), 'SP',
        'Bairro ' || (1 + mod(:h / 1600, 300)),
        substring(:s from 1 for 3) || '.' || substring(:s from 4 for 3) || '.' || substring(:s from 7 for 3) || '-' ||
        substring(:s from 10 for 2),
        dateadd(mod(:n * 7919, 3650) day to date '2000-01-01'), 1 + mod(:n, 8), 1 + mod(:h / 100, 2),
        'Indicação ' || (1 + mod(:n, 10)), 'Área ' || (1 + mod(:n * 3, 20)), '11', lpad(mod(:n * 7919, 100000000), 8, '0'),
        'c' || :n || '@example.com', 'Cor ' || (1 + mod(:n, 5)),
        decode(mod(:h / 200, 8), 0, 'Excel avançado, inglês fluente', 1, 'Atendimento ao cliente', 2, 'Java, SQL, Linux',
               3, 'Vendas externas; CNH B', 4, 'Contabilidade, Excel', 5, 'Inglês básico', 6, 'Logística e estoque',
               7, 'Programação C++ e Qt'),
        iif(mod(:n, 5) = 0, 'S', 'N'), iif(mod(:n, 3) = 0, 'N', 'S'), iif(mod(:n, 4) = 0, 'N', 'S'));
    k = 0;
    while (k <= mod(:n, 3)) do begin
      insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (:n, 1 + mod(:n * 31 + :k * 67, 200));
      k = k + 1;
    end
    k = 0;
    while (k <= mod(:n, 2)) do begin
      insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DTINICIO, DWCURSO)
      values (2 * :n + :k, :n, 'Escola ' || (1 + mod(:n * 11, 500)), 1 + mod(:n + :k * 3, 7), 1 + mod(:n / 5 + :k, 3),
              dateadd(mod(:n * 13, 7000) day to date '1985-01-01'), 1 + mod(:n * 17 + :k, 50));
      k = k + 1;
    end
    k = 1;
    while (k <= mod(:n, 3)) do begin
      insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA, DTSAIDA, SCARGO, BYMOTIVOSAIDA)
      values (:n, 'Empresa ' || (1 + mod(:n * 7 + :k, 5000)), dateadd(:k * 700 day to date '1995-01-01'),
              dateadd(:k * 700 + 500 day to date '1995-01-01'), 'Cargo ' || (1 + mod(:n * 3 + :k * 11, 30)), 1 + mod(:n, 4));
      k = k + 1;
    end
    insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO)
    values (:n, 1, decode(mod(:h / 480000, 3), 0, 'Manhã', 1, 'Tarde', 2, 'Noite'));
    insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (:n, 2, 1000 + mod(:n * 7919, 9000));
    n = n + 1;
  end
end)";

// Runs one statement in its own transaction and commits it, so each call's work is kept before the
// next call starts.
void execute(db::Connection& c, const QString& sql)
{
    db::Transaction t(&c);
    db::Query q(&c, &t);
    // Parameter checking is off for the statement, whose execute blocks write their local
    // variables as :n, :k and :h.
    q.setParamCheck(false);
    q.setSql(sql);
    q.execSql();
    t.commit();
}

// Lists the user indexes of the T tables; a null RDB$SYSTEM_FLAG counts as a user index, and the
// names are trimmed of the padding of their CHAR column.
QStringList userIndexes(db::Connection& c)
{
    db::Transaction t(&c);
    db::Query q(&c, &t);
    q.setSql(QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                            "and RDB$RELATION_NAME starting with 'T' order by 1"));
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.field(0).asString();
    q.close();
    t.commit();
    return names;
}

/// Page writes left to the system's cache while the base is filled: a scratch base needs no
/// forced writes, and with them the fill takes about three times as long.
void writeAsynchronously(const QString& path)
{
    // The process is awaited without a time limit before the base is attached.
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                                        QStringLiteral("async"), path});
    gfix.waitForFinished(-1);
}

// Fills the base at path with the catalogues and `candidates` generated candidates.
void fill(const QString& path, int candidates)
{
    schema::prepareDatabase(path, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    writeAsynchronously(path);
    db::Connection c;
    c.setDatabaseName(path);
    // %1 is the candidate count, so the counters are set past every key the candidate blocks
    // write; for 100,000 candidates the highest TCANDIDATOCURSO key is 2 × 100000 + 1 = 200001,
    // the value WPROX_TCANDIDATOCURSO receives.
    execute(c, QString::fromUtf8(kCatalogs).arg(candidates));
    // In blocks, each committed: one transaction over millions of rows grows its undo log for nothing.
    constexpr int kBlock = 50000;
    // For 120,000 candidates the blocks cover 1–50000, 50001–100000 and 100001–120000; std::min
    // trims the last block to the count.
    for (int from = 1; from <= candidates; from += kBlock)
        execute(c, QString::fromUtf8(kCandidates).arg(from).arg(std::min(candidates, from + kBlock - 1)));
    // The plans follow the indexes' statistics, which inserts leave as they were on the empty tables.
    for (const QString& index : userIndexes(c))
        execute(c, QStringLiteral("set statistics index ") + index);
    // Closed before the caller renames the file, so the built base is not held open under its
    // building name.
    c.close();
}

} // namespace

// Reads KORVANE_BENCH_CANDIDATES; unset, zero, negative or non-numeric values give byDefault, so
// "250000" yields 250000 and "-5" yields the default.
int candidateCount(int byDefault)
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_CANDIDATES");
    return n > 0 ? n : byDefault;
}

// Returns the path of a base with `candidates` generated candidates, building it first if no file
// of that name exists.
QString generatedBase(int candidates)
{
    // Remembers each count's path for the process, so later calls skip hashing and the file check.
    static std::map<int, QString> bases;
    if (auto it = bases.find(candidates); it != bases.end())
        return it->second;
    // The digest covers the schema script and both templates: any change to them gives a different
    // file name, and a base made from older text is not reused.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(schema::schemaScript().toUtf8());
    digest.addData(kCatalogs);
    digest.addData(kCandidates);
    const QString path = QDir::tempPath() + QStringLiteral("/korvane-bench-%1-%2.fdb")
                                                .arg(candidates)
                                                .arg(QString::fromLatin1(digest.result().toHex().left(8)));
    // A file of that name is reused as it is, whatever it holds.
    if (!QFileInfo::exists(path)) {
        // The base is built under a .tmp name and renamed only once filled, so a run stopped
        // mid-fill leaves no file with the final name; a leftover .tmp is removed before the next
        // build.
        const QString building = path + QStringLiteral(".tmp");
        QFile::remove(building);
        QElapsedTimer timer;
        timer.start();
        fill(building, candidates);
        // A failed rename throws instead of returning a path that does not exist.
        if (!QFile::rename(building, path))
            throw std::runtime_error("cannot rename the generated base");
        std::fprintf(stderr, "generated %d candidates in %lld ms: %s\n", candidates, timer.elapsed(), qPrintable(path));
    }
    // Only reached once the file exists, so an exception thrown above caches nothing.
    bases[candidates] = path;
    return path;
}

// Writes the script into the database's folder and returns its path with the count of statements
// in one pass.
IsqlScript writeIsqlScript(const QString& database, const QString& fileName, const QStringList& statements)
{
    const QString path = QFileInfo(database).absoluteDir().filePath(fileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    QTextStream out(&f);
    // Plans, statistics and row counts are switched on because runIsql reads them back from the
    // output.
    out << "set plan on;\nset stats on;\nset count on;\n";
    // Every statement appears in both passes in the same order, so pass two's figures follow pass
    // one's in the output.
    for (const char* pass : {"-- the first pass warms the engine's caches", "-- the measured pass"}) {
        out << pass << '\n';
        // Each statement is copied by value, so the replacement leaves the caller's list
        // unchanged.
        for (QString s : statements) {
            // isql-fb reads a statement up to its terminator; a lone CR (the CV consultation
            // writes them) is a line end to it as to the server.
            s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            out << s << ";\n";
        }
    }
    // statements is the count per pass; the script runs twice as many.
    return IsqlScript{path, int(statements.size())};
}

// Runs isql-fb on a script and collects its plans, row counts and elapsed times in output order.
IsqlRun runIsql(const QString& database, const QString& script)
{
    QProcess isql;
    QElapsedTimer timer;
    timer.start();
    // -q quietens the start-up messages, and -i reads the statements from the script instead of
    // standard input.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-password"), DataModule::defaultPassword(),
                                           QStringLiteral("-i"), script, database});
    if (!isql.waitForStarted(-1))
        throw std::runtime_error("isql-fb cannot be started");
    // Standard input is closed so isql-fb cannot wait on it once the script ends.
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    IsqlRun run;
    // wallMs covers the whole process: its start, the attachment and both passes.
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    run.output = QString::fromUtf8(isql.readAllStandardOutput());
    const QString errors = QString::fromUtf8(isql.readAllStandardError());
    // Any text on standard error counts as failure even with exit code 0; the message carries the
    // errors and the last 2000 characters of output.
    if (isql.exitCode() != 0 || !errors.trimmed().isEmpty())
        throw std::runtime_error("isql-fb (exit " + std::to_string(isql.exitCode()) + "): " + errors.toStdString() +
                                 run.output.right(2000).toStdString());
    static const QRegularExpression affected(QStringLiteral("^Records affected:\\s*([0-9]+)"));
    // isql-fb reports seconds; "Elapsed time = 0.123" becomes 123 ms below.
    static const QRegularExpression elapsed(QStringLiteral("^Elapsed time\\s*=\\s*([0-9.]+)"));
    QString plan;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        // Consecutive PLAN lines are joined into one plan, ended by the first line that is not
        // one.
        if (line.startsWith(QLatin1String("PLAN"))) {
            plan += (plan.isEmpty() ? QString() : QStringLiteral("\n")) + line;
            continue;
        }
        if (!plan.isEmpty()) {
            run.plans << plan;
            plan.clear();
        }
        if (const auto m = affected.match(line); m.hasMatch())
            run.rows << m.captured(1).toLongLong();
        if (const auto m = elapsed.match(line); m.hasMatch())
            run.elapsedMs << m.captured(1).toDouble() * 1000.0;
    }
    return run;
}

// Times the measured pass of a script from isql-fb's own figures, once per benchmark iteration.
void timeIsql(benchmark::State& state, const QString& database, const IsqlScript& script)
{
    IsqlRun last;
    double wall = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        last = runIsql(database, script.path);
        wall += last.wallMs;
        // A script of 8 statements must report at least 16 elapsed times and 16 row counts; fewer
        // ends the run with an error.
        if (last.elapsedMs.size() < 2 * script.statements || last.rows.size() < 2 * script.statements) {
            state.SkipWithError("isql-fb did not report every statement");
            break;
        }
        double measured = 0;
        rows = 0;
        // Indexes statements to 2 × statements − 1 are the second pass; with 8 statements, entries
        // 8 to 15.
        for (int i = script.statements; i < 2 * script.statements; ++i) {
            measured += last.elapsedMs[i];
            rows += last.rows[i];
        }
        // Manual time in seconds, so the sum in milliseconds is divided by 1000.
        state.SetIterationTime(measured / 1000.0);
    }
    state.counters["rows"] = double(rows);
    // process_ms averages the whole process's wall time per iteration, guarded against zero
    // iterations.
    state.counters["process_ms"] = state.iterations() ? wall / double(state.iterations()) : 0.0;
    // Prints the first pass's plans, one group per statement, from the last run.
    std::fprintf(stderr, "%s:\n%s\n", qPrintable(QFileInfo(script.path).fileName()),
                 qPrintable(last.plans.mid(0, script.statements).join(QStringLiteral("\n"))));
}

} // namespace bench
