// HTTP in the manners of different servers, and of some that are none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "client_fixture.h"

namespace clienttest {
namespace {

using cimom::CimXmlClient;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

/// A server that sends the text, whatever it is asked.
ScriptedServer::Script always(const std::string& answer, bool keepsOpen = false) {
  return [=](const Conversation& client, const ScriptedRequest&) {
    return client.send(answer) && keepsOpen;
  };
}

/// What the client says of that answer, without the server's name.
std::string failureWith(const ScriptedServer::Script& script,
                        const cimom::ClientLimits& limits = {}) {
  const ScriptedServer server(script);
  const std::string failure = failureAt(server.url(), limits);
  const std::string begin = server.name() + ": ";
  EXPECT_THAT(failure, StartsWith(begin));
  EXPECT_EQ(failure.find(server.name(), 1), std::string::npos) << failure;
  return failure.substr(begin.size());
}

std::string part(const ScriptedRequest& request) {
  return partFor(request, nameOf("a") + nameOf("b"), "");
}

std::string chunked(const std::string& body, std::size_t size) {
  std::string text;
  char length[20];
  for (std::size_t at = 0; at < body.size(); at += size) {
    const std::string chunk = body.substr(at, size);
    std::snprintf(length, sizeof length, "%zx\r\n", chunk.size());
    text += length + chunk + "\r\n";
  }
  return text + "0\r\n";
}

constexpr char kChunkedHead[] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

TEST(ClientHttp, ReadsChunksOfAnySize) {
  for (const std::size_t size : {1U, 7U, 100000U}) {
    const ScriptedServer server([size](const Conversation& client, const ScriptedRequest& request) {
      return client.send(kChunkedHead + chunked(part(request), size) + "\r\n");
    });
    CimXmlClient client(settingsFor(server.url()));
    EXPECT_THAT(idsOf(client), ElementsAre("a", "b"));
    EXPECT_THAT(idsOf(client), ElementsAre("a", "b"));
    EXPECT_EQ(server.connections(), 1);
  }
}

TEST(ClientHttp, ReadsAnAnswerThatEndsWithItsConnection) {
  for (const char* head : {"HTTP/1.0 200 OK\r\n\r\n", "HTTP/1.1 200 OK\r\n\r\n"}) {
    const ScriptedServer server([head](const Conversation& client, const ScriptedRequest& request) {
      client.send(head + part(request));
      return false;
    });
    CimXmlClient client(settingsFor(server.url()));
    EXPECT_THAT(idsOf(client), ElementsAre("a", "b"));
    EXPECT_THAT(idsOf(client), ElementsAre("a", "b"));
    EXPECT_EQ(server.connections(), 2);
  }
}

TEST(ClientHttp, PassesInterimAnswersOver) {
  const ScriptedServer server([](const Conversation& client, const ScriptedRequest& request) {
    return client.send("HTTP/1.1 100 Continue\r\n\r\n" + httpAnswer(part(request)));
  });
  CimXmlClient client(settingsFor(server.url()));
  EXPECT_THAT(idsOf(client), ElementsAre("a", "b"));
  EXPECT_EQ(failureWith(always("HTTP/1.1 102 Processing\r\n\r\n"
                               "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
                               "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
                               "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
                               "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n")),
            "the server sends one interim answer after the other");
}

TEST(ClientHttp, TakesTheStatusBehindAnAnswer) {
  const ScriptedServer server([](const Conversation& client, const ScriptedRequest& request) {
    const std::string begun = part(request).substr(0, part(request).find("</IRETURNVALUE>"));
    return client.send(kChunkedHead + chunked(begun, 50) +
                       "CIMStatusCode: 1\r\nCIMStatusCodeDescription: lost it\r\n\r\n");
  });
  EXPECT_EQ(failureAt(server.url()), server.name() + ": CIM_ERR_FAILED: lost it");
  EXPECT_EQ(server.requests().front().header("TE"), "trailers");
}

TEST(ClientHttp, AsksAgainWhereAKeptConnectionHasEnded) {
  const ScriptedServer server([](const Conversation& client, const ScriptedRequest& request) {
    client.send(httpAnswer(part(request)));
    return false;
  });
  CimXmlClient client(settingsFor(server.url()));
  for (int i = 0; i < 20; ++i) EXPECT_THAT(idsOf(client), ElementsAre("a", "b"));
  EXPECT_EQ(server.requests().size(), 20U);
}

TEST(ClientHttp, AsksOnceMoreWhereAConnectionEndsWithoutAWord) {
  // Every second request of a connection is taken and not answered.
  const ScriptedServer server([](const Conversation& client, const ScriptedRequest& request) {
    if (request.id() == "2") return false;
    return client.send(httpAnswer(part(request)));
  });
  CimXmlClient client(settingsFor(server.url()));
  EXPECT_THAT(idsOf(client), ElementsAre("a", "b"));
  EXPECT_EQ(failureOf(client), server.name() +
                                   ": the server ends the connection without an answer; it may "
                                   "expect TLS at this port (https://)")
      << "the new connection ends, too";
  EXPECT_EQ(server.requests().size(), 3U);
}

TEST(ClientHttp, NeverAsksTwiceForOnePart) {
  const ScriptedServer server([](const Conversation& client, const ScriptedRequest& request) {
    if (request.operation() != "OpenEnumerateInstancePaths") return false;
    return client.send(httpAnswer(partFor(request, nameOf("a"), "more")));
  });
  EXPECT_EQ(failureAt(server.url()), server.name() + ": the connection has ended");
  EXPECT_THAT(server.operations(), ElementsAre("OpenEnumerateInstancePaths", "PullInstancePaths"));
}

TEST(ClientHttp, SendsUserAndPassword) {
  const ScriptedServer server(plainly(""));
  cimom::ClientSettings settings =
      settingsFor("http://alice@127.0.0.1:" + std::to_string(server.port()));
  settings.password = "s3cret: \xc3\xa4";
  CimXmlClient client(settings);
  EXPECT_EQ(failureOf(client), "listed");
  EXPECT_EQ(server.requests().front().header("Authorization"), "Basic YWxpY2U6czNjcmV0OiDDpA==");
}

TEST(ClientHttp, TellsRefusals) {
  const auto refused = [](const std::string& status, const std::string& headers = "") {
    return failureWith(always(httpAnswer("<p>No.</p>", headers, status)));
  };
  EXPECT_EQ(refused("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n"),
            "it asks for a user and a password");
  EXPECT_EQ(refused("403 Forbidden"), "it refuses the request: HTTP status 403 Forbidden");
  EXPECT_EQ(refused("404 Not Found"), "no CIM server: HTTP status 404 Not Found");
  EXPECT_EQ(refused("301 Moved", "Location: http://other/\r\n"),
            "no answer: HTTP status 301 Moved");
  EXPECT_EQ(refused("500 Broken", "CIMError: request-not-valid\r\n"),
            "no answer: HTTP status 500 Broken (request-not-valid)");
  EXPECT_EQ(failureWith(always("HTTP/1.1 400 Bad\r\nContent-Type: text/plain\r\n\r\nNot so.\nBut")),
            "no answer: HTTP status 400 Bad: Not so.");
  EXPECT_THAT(failureWith(always("HTTP/1.1 400 Bad\r\nContent-Type: text/plain\r\n\r\n" +
                                 std::string(1 << 20, 'x'))),
              testing::SizeIs(testing::Lt(1200U)));
}

TEST(ClientHttp, TellsThatAPasswordIsNotTaken) {
  const ScriptedServer server(always(httpAnswer("", "", "401 Unauthorized")));
  CimXmlClient client(settingsFor("http://alice@127.0.0.1:" + std::to_string(server.port())));
  try {
    idsOf(client);
    FAIL();
  } catch (const cimom::RemoteError& error) {
    EXPECT_EQ(error.what(), server.name() + ": it does not take the password of alice");
    EXPECT_EQ(error.code(), CMPI_RC_ERR_ACCESS_DENIED);
  }
}

TEST(ClientHttp, RefusesWhatIsNoHttp) {
  EXPECT_THAT(failureWith(always("220 mail.example ESMTP\r\n")), HasSubstr("no HTTP that can be"));
  EXPECT_THAT(failureWith(always(std::string(3000, '\0'))), HasSubstr("no HTTP that can be"));
  EXPECT_THAT(failureWith(always("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n"
                                 "\r\n12345")),
              HasSubstr("no HTTP that can be"));
  EXPECT_THAT(failureWith(always(std::string(kChunkedHead) + "zz\r\n")),
              HasSubstr("no HTTP that can be"));
  EXPECT_EQ(failureWith(always("\x15\x03\x03\x00\x02\x02\x28")),
            "it expects TLS at this port; https:// asks it so");
}

TEST(ClientHttp, RefusesAnswersThatEndEarly) {
  EXPECT_THAT(failureWith(always("")), HasSubstr("ends the connection without an answer"));
  EXPECT_THAT(failureWith(always("HTTP/1.1 200 OK\r\nContent-Le")), HasSubstr("no HTTP that can"));
  EXPECT_EQ(failureWith(always("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<CIM>")),
            "its answer ends early");
  EXPECT_EQ(failureWith(always(std::string(kChunkedHead) + "5\r\n<CIM>\r\n")),
            "its answer ends early");
  EXPECT_THAT(failureWith(always("HTTP/1.0 200 OK\r\n\r\n<CIM>")), HasSubstr("no element found"));
}

TEST(ClientHttp, BoundsTheHead) {
  const std::string large = std::string(100, 'a') + ": " + std::string(900, 'b') + "\r\n";
  std::string head = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 100; ++i) head += large;
  EXPECT_EQ(failureWith(always(head)), "the head of its answer is too long");
  EXPECT_EQ(failureWith(always("HTTP/1.1 200 " + std::string(1 << 20, 'a'))),
            "the head of its answer is too long");
}

TEST(ClientHttp, EndsAnAnswerWithoutEnd) {
  const ScriptedServer::Script endless = [](const Conversation& client,
                                            const ScriptedRequest& request) {
    const std::string whole = resultFor(request, "@");
    std::string names;
    for (int i = 0; i < 1000; ++i) names += nameOf("a");
    client.send("HTTP/1.0 200 OK\r\n\r\n" + whole.substr(0, whole.find('@')));
    while (client.send(names)) {
    }
    return false;
  };
  cimom::ClientLimits limits;
  limits.answerBytes = 1 << 20;
  EXPECT_EQ(failureWith(endless, limits), "the answer is too large");
}

TEST(ClientHttp, GivesUpAServerThatSaysNothing) {
  const ScriptedServer::Script silent = [](const Conversation& client, const ScriptedRequest&) {
    client.waitForEnd();
    return false;
  };
  EXPECT_EQ(failureWith(silent, impatient()), "no answer within 1 s");
}

TEST(ClientHttp, GivesUpAServerThatStopsOrDribbles) {
  const ScriptedServer::Script stops = [](const Conversation& client,
                                          const ScriptedRequest& request) {
    const std::string answer = httpAnswer(part(request));
    client.send(answer.substr(0, answer.size() - 20));
    client.waitForEnd();
    return false;
  };
  EXPECT_EQ(failureWith(stops, impatient()), "its answer stops: no more within 1 s");
  const ScriptedServer::Script dribbles = [](const Conversation& client, const ScriptedRequest&) {
    client.send(kChunkedHead);
    while (client.send("1\r\n \r\n")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
  };
  EXPECT_EQ(failureWith(dribbles, impatient()), "its answer stops: no more within 1 s");
}

TEST(ClientHttp, TellsThatNobodyListens) {
  int port = 0;
  {
    const ScriptedServer gone(plainly(""));
    port = gone.port();
  }
  const std::string name = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(failureAt("http://" + name), name + ": no connection: Connection refused");
}

}  // namespace
}  // namespace clienttest
