// `pcicim --url` as a user runs it, against `pcicim serve` and against servers that lie.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "run_pcicim.h"
#include "served_process.h"
#include "terminal.h"
#include "tls_files.h"

namespace clienttest {
namespace {

using clitest::Arguments;
using clitest::Environment;
using clitest::OnTerminal;
using clitest::Outcome;
using clitest::runPcicim;
using clitest::TemporaryFile;
using servetest::ServedProcess;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

Arguments hostOf(const std::string& sample, const std::string& name = "made.example") {
  return {"--host-name", name, "--inventory", clitest::sample(sample + ".txt").string()};
}

Outcome run(Arguments options, const Arguments& command, const Environment& environment = {}) {
  options.insert(options.end(), command.begin(), command.end());
  return runPcicim(options, environment);
}

std::string urlOf(const ServedProcess& server, const std::string& user = "") {
  return "http://" + user + server.authority();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// A URL at which nobody listens.
std::string deadUrl() {
  const ScriptedServer gone(plainly(""));
  return gone.url();
}

class RemoteCommand : public testing::TestWithParam<Arguments> {};

TEST_P(RemoteCommand, PrintsWhatTheHostItselfPrints) {
  const Arguments host = hostOf("q35-pcie-switches");
  const ServedProcess server(host);
  const Outcome local = run(host, GetParam());
  const Outcome remote = run({"--url", urlOf(server)}, GetParam());
  EXPECT_EQ(local.status, 0) << local.err;
  EXPECT_GT(local.out.size(), 20U);
  EXPECT_EQ(remote.status, 0) << remote.err;
  EXPECT_EQ(remote.out, local.out);
  EXPECT_THAT(remote.err, IsEmpty());
}

TEST(RemoteOptions, DiffGivesNamesToThisHostAlone) {
  const std::string sample = clitest::sample("q35-pcie-switches.txt").string();
  const Outcome outcome = run({"--host-name", "made.example"}, {"diff", sample, deadUrl()});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_THAT(outcome.err, HasSubstr("Connection refused"));
  EXPECT_THAT(outcome.err, Not(HasSubstr("excludes")));
}

TEST(RemoteProgress, SaysHowManyHostsHaveAnswered) {
  const ScriptedServer silent([](const Conversation& client, const ScriptedRequest&) {
    client.waitForEnd();
    return false;
  });
  OnTerminal pcicim(PCICIM_PROGRAM, {"--url", silent.url(), "--url", deadUrl(), "count"},
                    {{"TERM", "xterm"}}, false);
  EXPECT_THAT(pcicim.awaitShown("1 of 2 hosts have answered"), HasSubstr("1 of 2 hosts"));
}

TEST(RemoteOptions, SaveKeepsTheAnswersOfOneHost) {
  const Outcome outcome = run({"--url", "http://a", "--url", "http://b"}, {"save", "-"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_THAT(outcome.err, HasSubstr("save keeps the answers of one host"));
}

TEST(RemoteOptions, SaysOfPasswordsInUrlsAloneWhereTheyAreReadFrom) {
  EXPECT_THAT(run({"--url", "http://u:p@a"}, {"count"}).err, HasSubstr("PCICIM_PASSWORD"));
  const Outcome outcome = run({"--url", "http://a:0"}, {"count"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_THAT(outcome.err, Not(HasSubstr("PCICIM_PASSWORD")));
}

constexpr char kDevice[] = "Zelmar_PCIDevice.DeviceID=\"0000:00:02.0\"";

INSTANTIATE_TEST_SUITE_P(
    Commands, RemoteCommand,
    testing::Values(Arguments{"count"}, Arguments{"enum", "Zelmar_PCIBridge"},
                    Arguments{"get", "-s", "01:00.0"},
                    Arguments{"enum", "Zelmar_PCIPort", "--format", "json"},
                    Arguments{"enum", "--names", "Zelmar_PCIMemberOfCollection"},
                    Arguments{"enum", "Zelmar_PCIMemberOfCollection", "--format", "mof"},
                    Arguments{"enum", "Zelmar_PCIBridge", "--property", "ElementName"},
                    Arguments{"get", kDevice},
                    Arguments{"get", kDevice, "--property", "ElementName"},
                    Arguments{"associators", kDevice}, Arguments{"associator-names", kDevice},
                    Arguments{"associators", kDevice, "--property", "ElementName"},
                    Arguments{"associators", kDevice, "--result-class", "CIM_ManagedSystemElement"},
                    Arguments{"associators", kDevice, "--assoc-class", "Zelmar_PCIControlledBy"},
                    Arguments{"associator-names", kDevice, "--role", "Antecedent"},
                    Arguments{"references", kDevice}, Arguments{"reference-names", kDevice}));

class RemoteTrees : public testing::TestWithParam<const char*> {};

TEST_P(RemoteTrees, AreThoseOfTheHost) {
  const Arguments host = hostOf(GetParam());
  const ServedProcess server(host);
  const Outcome local = run(host, {"tree"});
  const Outcome remote = run({"--url", urlOf(server)}, {"tree"});
  EXPECT_GT(linesOf(local.out).size(), 10U);
  EXPECT_EQ(remote.out, local.out);
  EXPECT_EQ(remote.status, 0) << remote.err;
}

INSTANTIATE_TEST_SUITE_P(Samples, RemoteTrees,
                         testing::Values("q35-pcie-switches", "i440fx-conventional"));

TEST(RemoteErrors, NameTheHostOnce) {
  const ServedProcess server(hostOf("q35-pcie-switches"));
  const Outcome outcome =
      run({"--url", urlOf(server)}, {"get", "Zelmar_PCIDevice.DeviceID=\"nowhere\""});
  EXPECT_NE(outcome.status, 0);
  EXPECT_THAT(outcome.out, IsEmpty());
  const std::string begin = "pcicim: " + server.authority() + ": CIM_ERR_NOT_FOUND";
  EXPECT_THAT(outcome.err, StartsWith(begin));
  EXPECT_EQ(outcome.err.find(server.authority(), begin.size()), std::string::npos) << outcome.err;
}

TEST(RemoteErrors, AreUsageErrorsWhereTheCommandLineIsWrong) {
  const auto refused = [](const Arguments& words) {
    const Outcome outcome = runPcicim(words);
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_THAT(outcome.err, Not(HasSubstr("s3cret")));
    return outcome.err;
  };
  EXPECT_THAT(refused({"--url", "http://alice:s3cret@node7", "tree"}),
              HasSubstr("--password-file, PCICIM_PASSWORD or the terminal"));
  EXPECT_THAT(refused({"--url", "node7", "tree"}), HasSubstr("begins with http:// or https://"));
  EXPECT_THAT(refused({"--url", "http://node7", "serve"}), HasSubstr("--url"));
  EXPECT_THAT(refused({"--url", "http://node7", "classes"}), HasSubstr("--url"));
  EXPECT_THAT(refused({"--url", "http://node7", "--inventory", "x", "tree"}),
              HasSubstr("--inventory"));
  EXPECT_THAT(refused({"--ca-file", "x", "tree"}), HasSubstr("--url"));
  EXPECT_THAT(refused({"--url", "http://node7", "--url", "http://node8", "picture", "x.svg"}),
              HasSubstr("a picture is that of one host"));
}

TEST(RemoteErrors, NameAFileThatCannotBeRead) {
  const Outcome noFile = runPcicim({"--url", "https://node7", "--ca-file", "/nowhere/ca", "tree"});
  EXPECT_EQ(noFile.status, 1);
  EXPECT_EQ(noFile.err, "pcicim: cannot read /nowhere/ca: No such file or directory\n");
  const Outcome noPassword =
      runPcicim({"--url", "https://a@node7", "--password-file", "/nowhere/word", "tree"});
  EXPECT_EQ(noPassword.status, 1);
  EXPECT_EQ(noPassword.err,
            "pcicim: cannot read the password in /nowhere/word: No such file or directory\n");
}

class RemoteLogin : public testing::Test {
 protected:
  Outcome count(const Arguments& options, const Environment& environment = {}) const {
    Arguments all{"--ca-file", files.certificate(), "--url",
                  "https://alice@localhost:" + std::to_string(server.port())};
    all.insert(all.end(), options.begin(), options.end());
    return run(all, {"count"}, environment);
  }

  const servetest::TlsFiles files;
  const TemporaryFile users{servetest::passwordLine("alice", "s3cret")};
  const ServedProcess server{hostOf("q35-pcie-switches"),
                             {"--tls-certificate", files.certificate(), "--tls-key", files.key(),
                              "--password-file", users.path().string()}};
};

TEST_F(RemoteLogin, TakesThePasswordFromAFileOrTheEnvironment) {
  const TemporaryFile right("s3cret\n");
  const TemporaryFile wrong("other\n");
  const Outcome fromFile =
      count({"--password-file", right.path().string()}, {{"PCICIM_PASSWORD", "other"}});
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  const Outcome fromEnvironment = count({}, {{"PCICIM_PASSWORD", "s3cret"}});
  EXPECT_EQ(fromEnvironment.out, fromFile.out);
  const Outcome refused = count({"--password-file", wrong.path().string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "pcicim: localhost:" + std::to_string(server.port()) +
                             ": it does not take the password of alice\n");
}

/// What the command shows at a terminal where the text is typed once it has asked.
std::string shownAtTerminal(Arguments words, const std::string& asks, const std::string& typed) {
  words.insert(words.begin(), PCICIM_PROGRAM);
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execv(pointers.front(), pointers.data());
    _exit(127);
  }
  std::string shown;
  bool isTyped = false;
  char bytes[1024];
  for (ssize_t count = 0; (count = read(terminal, bytes, sizeof bytes)) > 0;) {
    shown.append(bytes, static_cast<std::size_t>(count));
    if (isTyped || shown.find(asks) == std::string::npos) continue;
    isTyped = write(terminal, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
  }
  close(terminal);
  waitpid(child, nullptr, 0);
  return shown;
}

TEST_F(RemoteLogin, AsksForThePasswordWhereThereIsATerminal) {
  const std::string url = "https://alice@localhost:" + std::to_string(server.port());
  const std::string shown = shownAtTerminal(
      {"--ca-file", files.certificate(), "--url", url, "count"}, "Password of alice: ", "s3cret\n");
  EXPECT_THAT(shown, StartsWith("Password of alice: "));
  EXPECT_THAT(shown, HasSubstr("13  Zelmar_PCIDevice"));
  EXPECT_THAT(shown, Not(HasSubstr("s3cret")));
}

/// What the hosts print on their own, as several are printed.
TEST(SeveralHosts, ArePrintedInTheirOrderUnderTheirNames) {
  const Arguments one = hostOf("q35-pcie-switches");
  const Arguments other = hostOf("i440fx-conventional");
  const ServedProcess first(one);
  const ServedProcess second(other);
  const Outcome outcome = run({"--url", urlOf(first), "--url", urlOf(second)}, {"count"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, first.authority() + ":\n" + run(one, {"count"}).out + "\n" +
                             second.authority() + ":\n" + run(other, {"count"}).out);
}

TEST(SeveralHosts, AreMembersOfOneJsonObject) {
  const Arguments host = hostOf("q35-pcie-switches");
  const ServedProcess server(host);
  const Arguments command{"enum", "Zelmar_PCIBridge", "--format", "json"};
  const Outcome outcome = run({"--url", urlOf(server), "--url", deadUrl()}, command);
  const auto all = nlohmann::json::parse(outcome.out);
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all.at(server.authority()), nlohmann::json::parse(run(host, command).out));
  EXPECT_EQ(outcome.status, 3);
}

TEST(SeveralHosts, AreShownWhereOthersFail) {
  const ServedProcess server(hostOf("q35-pcie-switches"));
  const ScriptedServer garbage([](const Conversation& client, const ScriptedRequest&) {
    client.send(httpAnswer("\x1b[2J<html>"));
    return false;
  });
  const std::string dead = deadUrl();
  const Outcome outcome =
      run({"--url", dead, "--url", garbage.url(), "--url", urlOf(server)}, {"count"});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_THAT(outcome.out, StartsWith(server.authority() + ":\n"));
  const auto errors = linesOf(outcome.err);
  ASSERT_EQ(errors.size(), 2U) << outcome.err;
  EXPECT_EQ(errors[0], "pcicim: " + dead.substr(7) + ": no connection: Connection refused");
  EXPECT_THAT(errors[1], StartsWith("pcicim: " + garbage.name() + ": the answer is no XML"));
}

TEST(SeveralHosts, FailWhereNoneAnswers) {
  const Outcome outcome = run({"--url", deadUrl(), "--url", deadUrl()}, {"tree"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.out, IsEmpty());
  EXPECT_EQ(linesOf(outcome.err).size(), 2U);
}

TEST(SeveralHosts, AreAskedEvenWhenThereAreManyOfThem) {
  const ScriptedServer server(plainly(nameOf("a")));
  Arguments options;
  for (int i = 0; i < 30; ++i) options.insert(options.end(), {"--url", server.url()});
  const Outcome outcome = run(options, {"enum", "--names", "Test_Thing", "--format", "jsonl"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string line =
      "{\"@host\":\"" + server.name() +
      "\",\"@class\":\"Test_Thing\",\"@namespace\":\"root/cimv2\",\"Id\":\"a\"}";
  EXPECT_THAT(linesOf(outcome.out), testing::AllOf(testing::SizeIs(30), testing::Each(line)));
}

TEST(JsonLines, AreTheObjectsOfTheArrayWithTheirHost) {
  const Arguments host = hostOf("q35-pcie-switches");
  for (const Arguments& command : {Arguments{"enum", "Zelmar_PCIBridge"}, Arguments{"get", kDevice},
                                   Arguments{"reference-names", kDevice}}) {
    Arguments asArray = command;
    asArray.insert(asArray.end(), {"--format", "json"});
    auto expected = nlohmann::json::parse(run(host, asArray).out);
    ASSERT_FALSE(expected.empty());
    for (auto& object : expected) object["@host"] = "made.example";
    Arguments asLines = command;
    asLines.insert(asLines.end(), {"--format", "jsonl"});
    auto found = nlohmann::json::array();
    for (const std::string& line : linesOf(run(host, asLines).out)) {
      EXPECT_THAT(line, StartsWith("{\"@host\":\"made.example\",\"@class\":"));
      found.push_back(nlohmann::json::parse(line));
    }
    EXPECT_EQ(found, expected);
  }
  const auto counts = linesOf(run(host, {"count", "--format", "jsonl"}).out);
  ASSERT_EQ(counts.size(), 10U);
  EXPECT_EQ(counts[0],
            "{\"@host\":\"made.example\",\"class\":\"Zelmar_PCIDevice\",\"instances\":13}");
  const Outcome nothing =
      run(hostOf("i440fx-conventional"), {"enum", "Zelmar_PCIeSwitch", "--format", "jsonl"});
  EXPECT_EQ(nothing.status, 0) << nothing.err;
  EXPECT_THAT(nothing.out, IsEmpty());
}

/// A server whose device class lists what it is told, and which has nothing else.
ScriptedServer::Script listingDevices(const std::string& devices) {
  return [devices](const Conversation& client, const ScriptedRequest& request) {
    const bool isListing = request.operation() == "EnumerateInstances" &&
                           request.body.find("\"Zelmar_PCIDevice\"") != std::string::npos;
    std::string answer = resultFor(request, isListing ? devices : "");
    if (request.operation().starts_with("Open")) answer = errorFor(request, 7, "");
    if (request.operation() == "GetInstance") answer = errorFor(request, 6, "");
    return client.send(httpAnswer(answer));
  };
}

std::string deviceElement(const std::string& address, const std::string& parent,
                          const std::string& extra = "") {
  const auto property = [](const std::string& name, const std::string& value) {
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\"><VALUE>" + value +
           "</VALUE></PROPERTY>";
  };
  return "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"Zelmar_PCIDevice\">"
         "<KEYBINDING NAME=\"deviceid\"><KEYVALUE>" +
         address +
         "</KEYVALUE></KEYBINDING></INSTANCENAME><INSTANCE CLASSNAME=\"Zelmar_PCIDevice\">" +
         extra + property("DEVICEID", address) + property("parentDeviceID", parent) +
         property("ElementName", "made") + "</INSTANCE></VALUE.NAMEDINSTANCE>";
}

std::string addressOf(unsigned number) {
  char text[20];
  std::snprintf(text, sizeof text, "0000:%02x:%02x.%x", number / 256, number / 8 % 32, number % 8);
  return text;
}

TEST(RemoteTreesOfOthers, AreReadInTheirManner) {
  const ScriptedServer server(listingDevices(deviceElement(
      "0000:00:03.0", "",
      "<PROPERTY NAME=\"Caption\" TYPE=\"string\"/><PROPERTY.ARRAY NAME=\"Roles\" TYPE=\"string\"/>"
      "<PROPERTY NAME=\"SlotNumber\" TYPE=\"uint16\"/>")));
  const Outcome outcome = run({"--url", server.url()}, {"tree"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "Segment 0000, bus 00\n`- 0000:00:03.0  made\n");
}

TEST(RemoteTreesOfOthers, EndHoweverDeepTheyAre) {
  constexpr unsigned kDevices = 30000;
  std::string devices;
  for (unsigned i = 0; i < kDevices; ++i) {
    devices += deviceElement(addressOf(i), i + 1 < kDevices ? addressOf(i + 1) : addressOf(0));
  }
  const ScriptedServer server(listingDevices(devices));
  const Outcome outcome = run({"--url", server.url()}, {"tree"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, StartsWith("Not placed"));
  std::size_t shown = 0;
  for (const std::string& line : linesOf(outcome.out)) {
    if (line.find("- 0000:") != std::string::npos) ++shown;
  }
  EXPECT_EQ(shown, kDevices);
}

TEST(RemoteTreesOfOthers, RefuseAnAnswerAboutAnotherFunction) {
  const ScriptedServer server([](const Conversation& client, const ScriptedRequest& request) {
    std::string answer = resultFor(request, "");
    if (request.operation().starts_with("Open")) answer = errorFor(request, 7, "");
    if (request.operation() == "GetInstance") {
      answer = resultFor(request,
                         "<INSTANCE CLASSNAME=\"Zelmar_PCIDevice\"><PROPERTY NAME=\"DeviceID\" "
                         "TYPE=\"string\"><VALUE>0000:77:00.0</VALUE></PROPERTY></INSTANCE>");
    }
    return client.send(httpAnswer(answer));
  });
  const Outcome outcome = run({"--url", server.url()}, {"tree"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, HasSubstr("it answers with '0000:77:00.0'"));
}

TEST(RemoteTreesOfOthers, TellAClassThatIsNotThere) {
  const ScriptedServer server([](const Conversation& client, const ScriptedRequest& request) {
    return client.send(httpAnswer(errorFor(request, 5, "Zelmar_PCIDevice")));
  });
  const Outcome outcome = run({"--url", server.url()}, {"tree"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "pcicim: " + server.name() + ": CIM_ERR_INVALID_CLASS: Zelmar_PCIDevice\n");
}

TEST(RemotePaths, OfClassesThatOnlyTheServerKnowsAreSentAsWritten) {
  const ScriptedServer server(plainly("<INSTANCE CLASSNAME=\"Acme_Fan\"/>"));
  const Outcome outcome =
      run({"--url", server.url()},
          {"get", "root/acme:Acme_Fan.Name=\"a\",Number=5,Level=-3,Spare=true"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "Acme_Fan\n");
  const ScriptedRequest request = server.requests().front();
  EXPECT_EQ(request.header("CIMObject"), "root/acme");
  EXPECT_EQ(
      request.parameter("InstanceName"),
      "<INSTANCENAME CLASSNAME=\"Acme_Fan\">"
      "<KEYBINDING NAME=\"Name\"><KEYVALUE VALUETYPE=\"string\">a</KEYVALUE></KEYBINDING>"
      "<KEYBINDING NAME=\"Number\"><KEYVALUE VALUETYPE=\"numeric\">5</KEYVALUE></KEYBINDING>"
      "<KEYBINDING NAME=\"Level\"><KEYVALUE VALUETYPE=\"numeric\">-3</KEYVALUE></KEYBINDING>"
      "<KEYBINDING NAME=\"Spare\"><KEYVALUE VALUETYPE=\"boolean\">TRUE</KEYVALUE></KEYBINDING>"
      "</INSTANCENAME>");
}

}  // namespace
}  // namespace clienttest
