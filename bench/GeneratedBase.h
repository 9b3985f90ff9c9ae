#pragma once

// The generated database the search benchmarks share, and the isql-fb run that each of them
// compares with.

#include <QList>
#include <QString>
#include <QStringList>

namespace benchmark {
class State;
}

namespace bench {

/// KORVANE_BENCH_CANDIDATES when set, else `byDefault`.
int candidateCount(int byDefault);

/// A database of `candidates` candidates with their details, made server-side by EXECUTE BLOCKs
/// (a million in minutes) and kept in the temporary folder, so that later runs reuse it. Its
/// name carries a digest of the schema and of the generator, so a changed schema (a new index)
/// gets a base of its own. What it holds, candidate n (1 ... candidates):
///  - name "<first> <last> n" (12 first names, Maria among them, 10 last names), city
///    "Cidade c" (100 cities), neighbourhood "Bairro b" (300), sex, marital status, birth date,
///    registration date spread over 2000-2009, a CPF made of n, an e-mail, a phone, a skin
///    colour, one of 8 competence texts, the three habits;
///  - 1 to 3 of 200 desired functions, 1 or 2 schooling rows (7 grades, 50 courses), 0 to 2
///    past jobs ("Cargo k", 30 posts), and two dynamic values: "Turno" (list Manhã/Tarde/Noite)
///    and "Pretensão Salarial" (a number 1000-9999 stored as text);
///  - 5,000 companies "Empresa k" and 20,000 vacancies "Vaga k".
/// Index statistics are computed after the fill, as a base restored from a backup has them.
QString generatedBase(int candidates);

/// A script for isql-fb: SET PLAN, SET STATS and SET COUNT on, then the statements twice. The
/// first pass warms isql-fb's engine (a new process starts with empty caches, while the program
/// keeps its attachment); the second pass is the one measured.
struct IsqlScript {
    QString path;
    int statements = 0;
};

/// Writes the script to `fileName` beside the database, so that anyone can run the very same
/// text with `isql-fb -i`.
IsqlScript writeIsqlScript(const QString& database, const QString& fileName, const QStringList& statements);

/// What isql-fb did with a script: per statement run, in order.
struct IsqlRun {
    double wallMs = 0;            // the whole process: start, attach, every statement, exit
    QList<double> elapsedMs;      // each statement's "Elapsed time"
    QList<qint64> rows;           // each statement's "Records affected"
    QStringList plans;            // each statement's plan
    QString output;
};

/// Runs isql-fb on the script against the database (which no connection of this process may
/// hold: the embedded engine lets one process open a file at a time). Throws when isql-fb
/// cannot be run or reports an error.
IsqlRun runIsql(const QString& database, const QString& script);

/// Times isql-fb on the script as one benchmark: the iteration time is the measured pass's own
/// elapsed time as isql-fb reports it (manual time); the rows of that pass and the time of the
/// whole process are counters. The plans are printed once to standard error.
void timeIsql(benchmark::State& state, const QString& database, const IsqlScript& script);

} // namespace bench
