// libFuzzer target: CV data texts of any shape through the import, against an embedded database
// prepared once. Every input is checked in a dry run (rolled back), so the database stays small and
// each run starts alike.

#include "core/DataModule.h"
#include "maillink/CvMailImporter.h"
#include "schema/PrepareDatabase.h"

#include <QTemporaryDir>

#include <cstdint>

namespace {

DataModule& sharedDataModule()
{
    static QTemporaryDir dir;
    static DataModule* dataModule = [] {
        const QString appDir = dir.path() + QLatin1Char('/');
        schema::prepareDatabase(appDir + QStringLiteral("ApBanco.gdb"), QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        return new DataModule(appDir, nullptr);
    }();
    return *dataModule;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ImportSession* session = [] {
        auto* s = new ImportSession(sharedDataModule());
        s->setDryRun(true);
        return s;
    }();
    CvMessage message(sharedDataModule(), {}, session);
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    message.Linhas = text.split(QLatin1Char('\n'));
    message.AtualizaBD();
    return 0;
}
