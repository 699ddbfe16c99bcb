// `pcicim serve` with TLS and passwords, asked by another project's client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "raw_client.h"
#include "running_server.h"
#include "served_process.h"
#include "tls_client.h"
#include "tls_files.h"
#include "wbemcli.h"

namespace servetest {
namespace {

using clitest::Outcome;
using clitest::runPcicim;
using clitest::TemporaryFile;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

const clitest::Arguments kHost{"--host-name", "made.example", "--inventory",
                               clitest::sample("q35-pcie-switches.txt").string()};

class ProtectedCommand : public testing::Test {
 protected:
  clitest::Arguments tls() const {
    return {"--tls-certificate", files.certificate(), "--tls-key", files.key()};
  }
  clitest::Arguments both(clitest::Arguments arguments = {}) const {
    const clitest::Arguments encrypted = tls();
    arguments.insert(arguments.end(), encrypted.begin(), encrypted.end());
    arguments.insert(arguments.end(), {"--password-file", passwords.path().string()});
    return arguments;
  }
  Outcome ask(const ServedProcess& server, const std::string& login, const std::string& operation,
              clitest::Arguments options = {}) const {
    options.insert(options.end(), {"-cacert", files.certificate()});
    return runWbemcli(operation, options,
                      "https://" + login + objectAt(server.authority(), "Zelmar_PCIBridge"));
  }

  const TlsFiles files;
  const TemporaryFile passwords{passwordLine("alice", "s3cret")};
};

TEST_F(ProtectedCommand, AnswersAnotherProjectsClientOverTls) {
  const ServedProcess server(kHost, both());
  const Outcome names = ask(server, "alice:s3cret@", "ein");
  EXPECT_EQ(names.status, 0) << names.err;
  EXPECT_EQ(names.out, clientPaths(askPcicim(kHost, {"enum", "Zelmar_PCIBridge", "--names"}),
                                   objectAt(server.authority(), "")));
  const Outcome instances = ask(server, "alice:s3cret@", "ei", {"-nl"});
  EXPECT_EQ(instances.status, 0) << instances.err;
  EXPECT_THAT(instances.out, HasSubstr("-ElementName="));
}

TEST_F(ProtectedCommand, TellsThatClientWhatIsWrong) {
  const ServedProcess server(kHost, both());
  const auto complaint = [&](const std::string& login) {
    const Outcome outcome = ask(server, login, "ein");
    EXPECT_NE(outcome.status, 0);
    return outcome.out + outcome.err;
  };
  EXPECT_THAT(complaint("alice:wrong@"), HasSubstr("Invalid username/password"));
  EXPECT_THAT(complaint(""), HasSubstr("Username/password required"));
  const Outcome untrusting =
      runWbemcli("ein", {}, "https://alice:s3cret@" + objectAt(server.authority(), "CIM_X"));
  EXPECT_NE(untrusting.status, 0);
  EXPECT_THAT(untrusting.out + untrusting.err, HasSubstr("SSL"));
}

TEST_F(ProtectedCommand, SaysHowToAskIt) {
  const ServedProcess server(kHost, both({"--server-name", "localhost"}));
  EXPECT_THAT(server.announcement(), HasSubstr(" at https://localhost:"));
  EXPECT_THAT(server.announcement(), HasSubstr("Try: wbemcli -nl -cacert '" + files.certificate() +
                                               "' ei 'https://USER:PASSWORD@localhost:"));
  EXPECT_THAT(server.errors(), Not(HasSubstr("pcicim:")));
}

TEST_F(ProtectedCommand, WithBothItListensAnywhereWithoutFurtherWords) {
  const ServedProcess server(kHost, both({"--bind", "0.0.0.0"}));
  EXPECT_THAT(server.errors(), Not(HasSubstr("pcicim:")));
  EXPECT_EQ(ask(server, "alice:s3cret@", "ein").status, 0);
}

TEST_F(ProtectedCommand, WithOneItListensAnywhereOnlyWhenThatIsSaid) {
  clitest::Arguments words = tls();
  words.insert(words.begin(), {"serve", "--port", "0", "--bind", "0.0.0.0"});
  EXPECT_THAT(runPcicim(words).err, HasSubstr("others reach 0.0.0.0: give "));
  words = {
      "serve", "--port", "0", "--bind", "0.0.0.0", "--password-file", passwords.path().string()};
  EXPECT_THAT(runPcicim(words).err, HasSubstr("others reach 0.0.0.0: give "));
  const ServedProcess open(
      kHost, {"--bind", "0.0.0.0", "--allow-anyone", "--password-file", passwords.path().string()});
  EXPECT_THAT(open.errors(), HasSubstr("whoever reaches 0.0.0.0 can listen in; "));
}

TEST_F(ProtectedCommand, OldVersionsAreRefusedEvenWhereTheHostAllowsThem) {
  const TemporaryFile configuration(
      "openssl_conf = all\n[all]\nssl_conf = ssl\n[ssl]\nsystem_default = lax\n"
      "[lax]\nMinProtocol = TLSv1\nCipherString = DEFAULT@SECLEVEL=0\n");
  setenv("OPENSSL_CONF", configuration.path().c_str(), 1);
  const ServedProcess server(kHost, tls());
  unsetenv("OPENSSL_CONF");
  TlsClient old(server.port(), TLS1_1_VERSION);
  EXPECT_THAT(old.handshake().message(), HasSubstr("alert protocol version"));
  TlsClient current(server.port(), TLS1_2_VERSION);
  EXPECT_FALSE(current.handshake());
}

TEST_F(ProtectedCommand, TheStandardsPortForEncryptionIsTheDefault) {
  clitest::Arguments words = tls();
  words.insert(words.begin(), {"serve", "--bind", "192.0.2.1", "--allow-anyone"});
  EXPECT_THAT(runPcicim(words).err, HasSubstr("cannot listen at 192.0.2.1, port 5989: "));
  EXPECT_THAT(runPcicim({"serve", "--bind", "192.0.2.1", "--allow-anyone"}).err,
              HasSubstr("cannot listen at 192.0.2.1, port 5988: "));
}

TEST_F(ProtectedCommand, SaysWhichFileCannotBeUsed) {
  const TemporaryFile damaged(passwordLine("alice", "x") + "bob\n");
  const auto complaint = [](const clitest::Arguments& words) {
    const Outcome outcome = runPcicim(words);
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_NE(outcome.status, 0);
    return outcome.err;
  };
  EXPECT_EQ(complaint({"serve", "--port", "0", "--password-file", damaged.path().string()}),
            "pcicim: " + damaged.path().string() + ", line 2: this is not user:hash\n");
  EXPECT_EQ(complaint({"serve", "--port", "0", "--tls-certificate", files.certificate(),
                       "--tls-key", "/no/such/key"}),
            "pcicim: cannot read /no/such/key: No such file or directory\n");
  EXPECT_THAT(complaint({"serve", "--port", "0", "--tls-certificate", files.certificate()}),
              HasSubstr("--tls-certificate requires --tls-key"));
}

TEST_F(ProtectedCommand, ARequestThatHangsDoesNotHoldUpAStopForEver) {
  ServedProcess server({"--provider", FAILING_PROVIDER, "--schema", FAILING_SCHEMA},
                       {"--stop-time", "1"});
  RawClient hanging(server.port());
  ASSERT_TRUE(hanging.send(
      wireText(CimRequest("EnumerateInstanceNames").className("ClassName", "Failing_Sleeper"))));
  // The provider says when it is called.
  while (server.errors().find("sleeping") == std::string::npos) usleep(10'000);
  server.signal(SIGTERM);
  EXPECT_EQ(server.waitForEnd(), 1);
  EXPECT_THAT(server.errors(), HasSubstr("pcicim: stopped with requests that were not answered"));
}

}  // namespace
}  // namespace servetest
