// The options page's card for the shared store of global counters.
#include "MainViewFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {

class GlobalStoreCard : public MainViewFixture {
protected:
    void OpenOptions()
    {
        Show();
        OpenBackstage(1);
    }
    QLineEdit* Box(const char* name) { return Find<QLineEdit>(QString::fromLatin1(name)); }
};

TEST_F(GlobalStoreCard, ThePasswordIsMaskedAndWindowsSignInDisablesUserAndPassword)
{
    vm().GlobalStore().SetGlobalUser(QStringLiteral("ana"));
    vm().GlobalStore().SetGlobalPassword(QStringLiteral("s3cret"));
    OpenOptions();
    QLineEdit* user = Box("OptGlobalUser");
    QLineEdit* password = Box("OptGlobalPassword");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(password->displayText(), QString(6, QChar(0x25CF)));

    auto* windows = Find<QCheckBox>(QStringLiteral("OptGlobalWindowsAuth"));
    windows->click();
    EXPECT_TRUE(vm().GlobalStore().GlobalWindowsAuth());
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    windows->click();
    EXPECT_TRUE(user->isEnabled());
    EXPECT_TRUE(password->isEnabled());
    EXPECT_EQ(user->text(), QStringLiteral("ana"));
    EXPECT_EQ(vm().GlobalStore().GlobalPassword(), QStringLiteral("s3cret"));
}

TEST_F(GlobalStoreCard, TheFieldsFollowTheModelBothWays)
{
    OpenOptions();
    QTest::keyClicks(Box("OptGlobalServer"), QStringLiteral("db1\\SQLEXPRESS"));
    QTest::keyClicks(Box("OptGlobalPassword"), QStringLiteral("pw"));
    EXPECT_EQ(vm().GlobalStore().GlobalServerName(), QStringLiteral("db1\\SQLEXPRESS"));
    EXPECT_EQ(vm().GlobalStore().GlobalPassword(), QStringLiteral("pw"));
    vm().GlobalStore().SetGlobalDatabase(QStringLiteral("Labels"));
    EXPECT_EQ(Box("OptGlobalDatabase")->text(), QStringLiteral("Labels"));
    EXPECT_FALSE(vm().GlobalStore().GlobalTrustServerCertificate());
    Find<QCheckBox>(QStringLiteral("OptGlobalTrustCert"))->click();
    EXPECT_TRUE(vm().GlobalStore().GlobalTrustServerCertificate());
}

}  // namespace
