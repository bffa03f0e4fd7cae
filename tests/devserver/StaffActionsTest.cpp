// The local business server's staff sign-up actions over HTTP against the built server: the code
// it prints, the token that ties a code to its check, taken and free names, agencies, and a
// retrieved password that the next login takes.
#include "RunningServer.h"

#include <QJsonObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Each test gets its own server, started on free ports when the fixture is built and stopped by
// its destructor. SetUp fails the test with the server's log when the server ends before it
// listens.
class StaffActions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString(); }

    QString log() const { return server.log(); }
    QJsonObject get(const QString &pathAndQuery) const { return server.get(pathAndQuery.toStdString()); }
    // An action with a typed value as one encoded path segment.
    QJsonObject getWithValue(const QString &action, const QString &value) const
    {
        // Percent-encoding keeps the value one path segment. For example, "8001/../x?y" goes out
        // as "8001%2F..%2Fx%3Fy", and non-ASCII letters go out as encoded UTF-8 bytes.
        return get(action + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    QJsonObject post(const std::string &action, const httplib::Params &params) const { return server.post(action, params); }
    static int code(const QJsonObject &reply) { return test::RunningServer::code(reply); }
    static std::string md5(const char *text) { return test::RunningServer::md5(text); }

    test::RunningServer server;
};

} // namespace

TEST_F(StaffActions, SignUpCodeIsPrintedAndCheckedWithItsToken)
{
    // A sent code answers with returnCode 0 and an smsToken that the check must quote back.
    const QJsonObject sent = get(QStringLiteral("send_regist_verify_code?mobile=13912345678"));
    ASSERT_EQ(code(sent), 0);
    const std::string token = sent[QStringLiteral("result")][QStringLiteral("smsToken")].toString().toStdString();
    ASSERT_FALSE(token.empty());
    // The server prints the code in its log as "<mobile>: <code>", so the test polls the log for
    // up to 5000 ms instead of receiving a message.
    EXPECT_TRUE(test::waitUntil([&] { return log().contains(QStringLiteral("13912345678: 123456")); }, 5000)) << log().toStdString();

    // A mobile already held by a member is refused with code 1, and so is a seven-digit mobile.
    EXPECT_EQ(code(get(QStringLiteral("send_regist_verify_code?mobile=13800138000"))), 1) << "the demo's mobile is taken";
    EXPECT_EQ(code(get(QStringLiteral("send_regist_verify_code?mobile=1391234"))), 1);

    // A wrong code with the right token fails, and so does the right code with another token.
    // Neither failure spends the token, because the right pair still gives 0 afterwards.
    EXPECT_EQ(code(post("check_regist_verify_code", {{"phone", "13912345678"}, {"verifyCode", "000000"}, {"smsToken", token}})), 1);
    EXPECT_EQ(code(post("check_regist_verify_code", {{"phone", "13912345678"}, {"verifyCode", "123456"}, {"smsToken", "other"}})), 1);
    EXPECT_EQ(code(post("check_regist_verify_code", {{"phone", "13912345678"}, {"verifyCode", "123456"}, {"smsToken", token}})), 0);

    // The certification's code is printed as well.
    ASSERT_EQ(code(post("send_verify_code", {{"mobile", "13912345670"}, {"access_token", server.login()}})), 0);
    EXPECT_TRUE(test::waitUntil([&] { return log().contains(QStringLiteral("13912345670: 123456")); }, 5000)) << log().toStdString();
}

TEST_F(StaffActions, LoginNamesAndAgencies)
{
    // Code 1 means the login name is taken and 0 means it is free, including for a name mixing
    // Latin and Chinese letters.
    EXPECT_EQ(code(getWithValue(QStringLiteral("user_systemName"), QStringLiteral("demo"))), 1);
    EXPECT_EQ(code(getWithValue(QStringLiteral("user_systemName"), QStringLiteral("li张三"))), 0);

    // An agency is found by its mobile (here 8001) or by its number (8002).
    const QJsonObject agency = getWithValue(QStringLiteral("validate/proxy"), QStringLiteral("13700137000"));
    ASSERT_EQ(code(agency), 0);
    EXPECT_EQ(agency[QStringLiteral("result")][QStringLiteral("proxyNo")].toString(), QStringLiteral("8001"));
    EXPECT_EQ(code(getWithValue(QStringLiteral("validate/proxy"), QStringLiteral("8002"))), 0);
    EXPECT_EQ(code(getWithValue(QStringLiteral("validate/proxy"), QStringLiteral("9999"))), 1);
    EXPECT_EQ(code(getWithValue(QStringLiteral("validate/proxy"), QStringLiteral("8001/../x?y"))), 1);
}

TEST_F(StaffActions, RetrievedPasswordIsTheDemosNextPassword)
{
    // A mobile that belongs to no member gets no password code.
    EXPECT_EQ(code(getWithValue(QStringLiteral("send_changePWD_verify_code"), QStringLiteral("13900000000"))), 1);
    ASSERT_EQ(code(getWithValue(QStringLiteral("send_changePWD_verify_code"), QStringLiteral("13800138000"))), 0);
    // A wrong code is refused, and so is a new password sent as plain text rather than as the
    // app's MD5 hash.
    EXPECT_EQ(code(post("change_password", {{"mobile", "13800138000"}, {"verifyCode", "111111"}, {"newPWD", md5("newpass1")}})), 1);
    EXPECT_EQ(code(post("change_password", {{"mobile", "13800138000"}, {"verifyCode", "123456"}, {"newPWD", "newpass1"}})), 1)
        << "only a hash is taken";
    ASSERT_EQ(code(post("change_password", {{"mobile", "13800138000"}, {"verifyCode", "123456"}, {"newPWD", md5("newpass1")}})), 0);

    // After the change, the old password is refused and the new one is accepted. The change stays
    // within this test's own server.
    EXPECT_EQ(code(post("login", {{"systemName", "demo"}, {"systemPW", md5("miravo123")}})), 1);
    EXPECT_EQ(code(post("login", {{"systemName", "demo"}, {"systemPW", md5("newpass1")}})), 0);
}
