#pragma once

#include "core/DataModule.h"
#include "core/Localization.h"
#include "platform/i18n/LanguageManager.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

/// A program folder with AP001.INI on a fresh demo database, a data module and the fake desktop.
class MaintenanceFixture : public ::testing::Test {
protected:
    MaintenanceFixture()
    {
        testing_support::writeProgramIni(appDir, database.path());
        dataModule = std::make_unique<DataModule>(appDir, &services);
    }
    ~MaintenanceFixture() override { dataModule.reset(); }
    AppContext context() { return AppContext{*dataModule, services, languages, appDir}; }
    /// A value as another operator sees it: committed data only.
    QVariant committed(const QString& sql) { return database.scalar(sql); }

    testing_support::TestDatabase database{30};
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    testing_support::FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
};
