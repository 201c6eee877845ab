// Every document that the engine reads, spoilt in every way, and URLs of every kind, in whole runs. What a
// run makes of one is told in the log; it ends, harms nothing, and never tells of success without whole
// packages.

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExpectedTrace.h"
#include "Job.h"
#include "Mutations.h"
#include "Observed.h"
#include "Paths.h"
#include "Release.h"
#include "SubscriptionDatabase.h"
#include "TextFile.h"
#include "Updater.h"

namespace {

using testing::HasSubstr;
using testing::Not;

const Packages packages = {{"One.pkg", someBytes(5000)}, {"Two.pkg", someBytes(20000)}};
const std::string served = "/srv/rehearsal/scripted/";

// One of these says why a run does not tell of success.
const std::array<const char *, 11> refusals = {">ERROR Tolvane response\n",
                                               ">ERROR: No Cata log Found\n",
                                               ">No products found For Update\n",
                                               ">No updates Found\n",
                                               ">ERROR: Download Failed\n",
                                               ">ERROR: No products found For Fresh Install\n",
                                               ">ERROR: Package Missing\n",
                                               ">ERROR : Download Failed: ",
                                               ">Error: HTTP response= ",
                                               ">ERROR: Destination Creation Failed\n",
                                               ">Error occurred in creating output file : "};

struct Document {
    const char *name;
    Job job;
    std::string path;
    std::string element; // the first of that kind is given other texts
    std::size_t first;   // of its mutations that are tried every time
};

// A fresh installation writes its record into the property list.
bool isRecorded(const Document &document) {
    return document.path == configurationPlistPath &&
           readText(document.path).find("<key>BuildInfo</key>") != std::string::npos;
}

void forgetLastRun() {
    shell(std::string("rm -rf ") + keyCoreDownloadCache + " " + packageListPath + " " + waitingMarker + " " +
          traceLogPath);
}

// Each package that was told of is one that was published, whole.
void expectOnlyWholePackages() {
    std::istringstream list(readText(packageListPath));
    for (std::string path; std::getline(list, path);) {
        const std::string content = readText(path);
        EXPECT_TRUE(std::any_of(packages.begin(), packages.end(), [&content](const auto &package) {
            return package.second == content;
        })) << path;
    }
}

// Kept: a build number that is none ends the process (docs/limits.md).
bool isKeptEnd(const Ended &ended, const std::string &traced) {
    const std::string last = ">INFO : Getting OS version\n";
    return ended.status == 134 && traced.size() > last.size() &&
           traced.compare(traced.size() - last.size(), last.size(), last) == 0;
}

class Input : public testing::Test {
protected:
    void SetUp() override {
        writeText("/srv/secret", "secret text of root's");
        m_configuration = readText(prodConfigXml);
    }

    void expectBounded(const Job &job) {
        forgetLastRun();
        Program program(commandOf(job));
        ASSERT_TRUE(program.endsWithin(std::chrono::seconds(40)));
        const Ended ended = program.wait();
        const std::string traced = transcript();
        EXPECT_FALSE(std::filesystem::exists("/srv/harmed"));
        EXPECT_THAT(traced.find("secret text"), std::string::npos);
        if (isKeptEnd(ended, traced)) {
            EXPECT_FALSE(std::filesystem::exists(packageListPath));
            return;
        }
        EXPECT_LT(ended.status, 3) << ended.err
                                   << traced.substr(traced.size() -
                                                    std::min<std::size_t>(300, traced.size()));
        if (job.task == Task::update) {
            EXPECT_THAT(traced, testing::EndsWith(tracedEnd));
        }
        if (toldComplete(job, ended)) {
            expectOnlyWholePackages();
            return;
        }
        // A fresh installation's downloads are told of by its host.
        EXPECT_TRUE(
            (job.task == Task::freshInstall && ended.status == 2) ||
            std::any_of(refusals.begin(), refusals.end(),
                        [&traced](const char *line) { return traced.find(line) != std::string::npos; }))
            << traced.substr(0, 2000);
    }

    void expectGoodRun(const Job &job) {
        writeText(prodConfigXml, m_configuration);
        forgetLastRun();
        EXPECT_TRUE(isComplete(job, runJob(job), packages)) << transcript();
    }

    std::string m_configuration;
};

class InputFault : public Input, public testing::WithParamInterface<Document> {
protected:
    void SetUp() override {
        Input::SetUp();
        offerPackages(GetParam().job, packages);
        m_good = readText(GetParam().path);
        ASSERT_NE(m_good.find(GetParam().element), std::string::npos);
    }

    // Every so many of them, beginning with one of these.
    void expectBoundedForAll(const std::vector<Mutation> &mutations, std::size_t step = 1,
                             std::size_t first = 0) {
        for (std::size_t i = first; i < mutations.size(); i += step) {
            SCOPED_TRACE(mutations.at(i).name);
            writeText(GetParam().path, mutations.at(i).text);
            expectBounded(GetParam().job);
            EXPECT_TRUE(readText(GetParam().path) == mutations.at(i).text || isRecorded(GetParam()));
        }
        writeText(GetParam().path, m_good);
        expectGoodRun(GetParam().job);
    }

    std::vector<Mutation> allMutations(unsigned seeds) const {
        std::vector<Mutation> all = cut(m_good);
        for (const auto &more :
             {withOtherBytes(m_good, seeds), inOtherEncodings(m_good),
              withOtherMarkup(m_good, GetParam().element), withOtherTexts(m_good, GetParam().element)})
            all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    std::string m_good;
};

// Others for each document; every third kind is met by one of them.
TEST_P(InputFault, EndsInTimeAndHarmsNothing) {
    const std::size_t step = 24;
    expectBoundedForAll(allMutations(6), step, GetParam().first);
}

TEST_P(InputFault, LongEndsInTimeAndHarmsNothing) {
    expectBoundedForAll(allMutations(60));
}

const std::string reply = "/srv/rehearsal/service/reply.xml";

INSTANTIATE_TEST_SUITE_P(
    Documents, InputFault,
    testing::Values(Document{"ReplyToAnUpdate", updateByHttps, reply, "<name>", 0},
                    Document{"ReplyToAFreshInstall", freshInstallByHttps, reply, "<caturlroot>", 3},
                    Document{"CatalogUrl", updateByHttps, served + "core_maccat.xml", "<url>", 6},
                    Document{"CatalogVersion", updateByHttps, served + "core_maccat.xml", "<product_ver>", 9},
                    Document{"FullInstallCatalog", freshInstallByHttps, served + "One_maccat.xml",
                             "<version>", 12},
                    Document{"ProductConfiguration", updateByHttps, prodConfigXml, "<AppID>", 15},
                    Document{"PropertyList", freshInstallByHttps, configurationPlistPath, "<string>", 18},
                    Document{"SystemVersion", updateByHttps, systemVersionPlistPath, "<string>", 21}),
    caseName);

// --- an element that takes libxml2 the square of its length, or for ever

TEST_F(Input, ThatWouldKeepTheParserBusyForHoursIsRefusedAtOnce) {
    std::string entities = "<!DOCTYPE productresponse [<!ENTITY % p0 ' '>";
    for (int level = 1; level < 40; ++level) {
        entities += "<!ENTITY % p" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i)
            entities += "&#37;p" + std::to_string(level - 1) + ";";
        entities += "'>";
    }
    std::string attributes = "<productresponse";
    for (int i = 0; i < 100'000; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    for (const Job &job : {updateByHttps, freshInstallByHttps}) {
        offerPackages(job, packages);
        const std::string good = readText(reply);
        const std::string element = "<productresponse";
        std::string withAttributes = good;
        withAttributes.replace(good.find(element), element.size(), attributes);
        for (const std::string &bad : {entities + "%p39;]>" + good, withAttributes}) {
            answerWith(bad);
            expectBounded(job);
            EXPECT_THAT(transcript(), HasSubstr(job.task == Task::update
                                                    ? ">No products found For Update\n"
                                                    : ">ERROR: No products found For Fresh Install\n"));
        }
        answerWith(good);
        expectGoodRun(job);
    }
}

// --- the package list's order, and the subscription

TEST_F(Input, LongOrderOfInstallationIsTakenWholeOrNotAtAll) {
    const std::string good = readText(dynaConfigPlistPath);
    std::vector<Mutation> mutations = withOtherMarkup(good, "<string>");
    for (const Mutation &mutation : cut(good))
        mutations.push_back(mutation);
    for (std::size_t i = 0; i < mutations.size(); i += 4) {
        SCOPED_TRACE(mutations.at(i).name);
        forgetLastRun();
        offerPackages(updateByHttps, {{"One.pkg", packed({{"/opt/installed/One.pkg", "installed"}})}});
        EXPECT_EQ(runJob(updateByHttps).status, 0);
        writeText(dynaConfigPlistPath, mutations.at(i).text);
        EXPECT_EQ(install().status, 1);
        EXPECT_EQ(readText("/opt/installed/One.pkg"), "installed");
        std::filesystem::remove_all("/opt/installed");
    }
}

struct PackageId {
    const char *name;
    std::string fields;
    int status;
};

class InputSubscription : public Input, public testing::WithParamInterface<PackageId> {};

TEST_P(InputSubscription, TellsAProductNothingOrEndsTheRun) {
    offerPackages(updateByHttps, packages);
    const std::string asked = "<ProductConfiguration><AppID>quiformac</AppID></ProductConfiguration>\n";
    writeText(prodConfigXml, asked);
    installSubscriptionDatabase(SUBSCRIPTION_DATABASE, "section 4\nnode\n" + GetParam().fields);
    const Ended ended = runJob(updateByHttps);
    EXPECT_EQ(ended.status, GetParam().status);
    EXPECT_THAT(transcript(),
                ended.status == 134
                    ? HasSubstr(">INFO : TolvaneHandler - getAppIdForExistingCustomer from db\n")
                    : HasSubstr(">ERROR : TolvaneHandler - ERROR Getting Appid\n"));
    EXPECT_EQ(readText(prodConfigXml), asked);
    EXPECT_FALSE(std::filesystem::exists(appIdMarkerPath));

    std::filesystem::remove(subscriptionLibraryPath);
    expectGoodRun(updateByHttps);
}

INSTANTIATE_TEST_SUITE_P(
    Values, InputSubscription,
    testing::Values(PackageId{"Negative", "field pkg_id -356\n", 0}, PackageId{"Empty", "field pkg_id \n", 0},
                    PackageId{"Letters", "field pkg_id x356\n", 134},
                    PackageId{"BeyondAnInteger", "field pkg_id 99999999999\n", 134},
                    PackageId{"BeyondItsBuffer", "field pkg_id " + std::string(5000, '9') + "\n", 134},
                    PackageId{"NameBeyondItsBuffer", "field " + std::string(5000, 'p') + " 356\n", 0}),
    caseName);

// --- URLs

// Of packages and catalogs. None reaches another file or is waited for; only what is a package's is told of.
const std::array<const char *, 26> urls = {"",
                                           "One.pkg",
                                           "/One.pkg",
                                           "//One.pkg",
                                           "file:///srv/secret",
                                           "file:///srv/One.pkg",
                                           "FILE://localhost/srv/secret.pkg",
                                           "ftp://127.0.0.1:9/One.pkg",
                                           "gopher://127.0.0.1:9/One.pkg",
                                           "dict://127.0.0.1:9/One.pkg",
                                           "telnet://127.0.0.1:9/One.pkg",
                                           "mqtt://127.0.0.1:9/One.pkg",
                                           "smb://127.0.0.1:9/x/One.pkg",
                                           "scp://127.0.0.1:9/One.pkg",
                                           "ldap://127.0.0.1:9/One.pkg",
                                           "data:text/plain,One.pkg",
                                           "javascript:alert(1)//One.pkg",
                                           "https://user:pass@scripted.brovik.example/One.pkg",
                                           "https://[::1]:9/One.pkg",
                                           "https://scripted.brovik.example/One.pkg#/../x.pkg",
                                           "https://scripted.brovik.example/x/../../One.pkg",
                                           "https://scripted.brovik.example/One.pkg/..",
                                           "https://scripted.brovik.example/%2e%2e%2fOne.pkg",
                                           "https://scripted.brovik.example/One.pkg?a=/srv/harmed",
                                           "https://scripted.brovik.example\\One.pkg",
                                           "https://scripted.brovik.example:0/One.pkg"};

class InputUrl : public Input {
protected:
    // Every so many of them, beginning with one of these.
    void expectBoundedForAll(const Job &job, const std::string &path, const std::string &goodUrl,
                             std::size_t step = 1, std::size_t first = 0) {
        writeText("/srv/One.pkg", packages.at("One.pkg"));
        offerPackages(job, packages);
        const std::string good = readText(path);
        const auto withUrl = [&](const std::string &url) {
            std::string other = good;
            writeText(path, other.replace(good.find(goodUrl), goodUrl.size(), url));
            expectBounded(job);
        };
        for (std::size_t i = first; i < urls.size(); i += step) {
            SCOPED_TRACE(urls.at(i));
            withUrl(urls.at(i));
        }
        withUrl("https://scripted.brovik.example/" + std::string(65536, 'x') + "/One.pkg");
        writeText(path, good);
        expectGoodRun(job);
    }
};

const std::string coreCatalog = served + "core_maccat.xml";
const std::string fullInstallCatalog = served + "One_maccat.xml";
const std::string catalogRoot = "https://scripted.brovik.example";

TEST_F(InputUrl, OfAPackageOfAnUpdateReachesNoOtherFile) {
    expectBoundedForAll(updateByHttps, coreCatalog, urlOf(updateByHttps, "One.pkg"), 5, 0);
}

TEST_F(InputUrl, OfAPackageOfAFreshInstallReachesNoOtherFile) {
    expectBoundedForAll(freshInstallByHttps, fullInstallCatalog, urlOf(freshInstallByHttps, "One.pkg"), 5, 1);
}

TEST_F(InputUrl, OfACatalogReachesNoOtherFile) {
    expectBoundedForAll(updateByHttps, reply, catalogRoot, 5, 2);
}

TEST_F(InputUrl, LongOfEveryKindReachesNoOtherFile) {
    expectBoundedForAll(updateByHttps, coreCatalog, urlOf(updateByHttps, "One.pkg"));
    expectBoundedForAll(freshInstallByHttps, fullInstallCatalog, urlOf(freshInstallByHttps, "One.pkg"));
    expectBoundedForAll(updateByHttps, reply, catalogRoot);
    expectBoundedForAll(freshInstallByHttps, reply, catalogRoot);
}

// Kept: a catalog by a file URL is read, so that whoever answers for the service names files of the machine.
TEST_F(InputUrl, OfAFileGivesACatalogAndNoPackage) {
    offerPackages(updateByHttps, packages);
    const std::string good = readText(reply);
    std::string other = good;
    std::filesystem::copy_file(coreCatalog, "/srv/core_maccat.xml");
    answerWith(other.replace(good.find(catalogRoot), catalogRoot.size(), "file:///srv"));
    EXPECT_TRUE(isComplete(updateByHttps, runJob(updateByHttps), packages));
    EXPECT_THAT(transcript(), HasSubstr(">Error: HTTP response= 0 and CURL response = 0, URL: "
                                        "file:///srv/core_maccat.xml\n"));
}

} // namespace
