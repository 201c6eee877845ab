#include <filesystem>

#include "LintCase.h"
#include "TextFile.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Change = std::function<void(Json &)>;

const std::string server = "https://download.brovik.example/";

Json &platform(Json &release) {
    return release["catalogs"][0]["hotFixes"][0];
}
Json &services(Json &release) { // a repost package
    return release["catalogs"][0]["hotFixes"][1];
}
Json &toolbar(Json &release) {
    return release["catalogs"][1]["hotFixes"][0];
}
Json &suite(Json &release) {
    return release["catalogs"][0]["fullInstall"];
}
Json &extras(Json &release) {
    return release["catalogs"][1]["fullInstall"];
}
Json &audience(Json &release) {
    return release["audience"][0];
}

Change platformHas(const std::string &key, const std::string &value) {
    return [=](Json &release) { platform(release)[key] = value; };
}
Change releaseHas(const std::string &key, const std::string &value) {
    return [=](Json &release) { audience(release)[key] = value; };
}
// Another hot-fix, like the platform's but for these values.
Change besidePlatform(const Json &values) {
    return [=](Json &release) {
        Json added = platform(release);
        added.update(values);
        release["catalogs"][0]["hotFixes"].push_back(added);
    };
}

// As numbers 10 is above 9; as the texts that the engine orders by it is below.
void tenBeforeNine(Json &release) {
    platform(release)["version"] = "1.0.9.0";
    services(release)["version"] = "1.0.9.0";
    toolbar(release)["version"] = "1.0.10.0";
    toolbar(release)["maxVersion"] = "1.0.9.9";
}

Json &addRepost(Json &release, const std::string &name) {
    Json added = services(release);
    added["url"] = server + "HF_1.0.1.0/" + name;
    release["catalogs"][0]["hotFixes"].push_back(added);
    return release["catalogs"][0]["hotFixes"].back();
}

void install(Json &package, const std::string &path, const std::string &name) {
    package["url"] = server + path;
    package["name"] = name;
}

Json product(const std::string &application, const std::vector<std::string> &catalogs) {
    return {{"application", application}, {"catalogs", catalogs}};
}

const std::string platformFile = "packages/1.0.1.0/platform.pkg";
const std::string builtCatalog = "built/catalogs/platform_maccat.xml";

void replaceIn(const std::string &file, const std::string &from, const std::string &to) {
    std::string text = readText(file);
    text.replace(text.find(from), from.size(), to);
    writeText(file, text);
}

std::vector<LintCase> valueCases() {
    return {
        {"ValueWithABlank", {"blank-around-value"}, releaseHas("releaseName", "basicmac3.4 ")},
        {"ValueWithALineEnd", {"control-character"}, releaseHas("releaseName", "basic\nmac")},
        {"ValueWithMarkup", {"markup-in-release-value"}, releaseHas("releaseName", "basic&mac")},
        {"TextBeyondBounds",
         {"catalog-beyond-bounds"},
         [](Json &release) {
             platform(release)["name"] = std::string(10000001, 'x');
             release["order"] = {"toolbar.pkg"};
         }},
        {"ValueOfNothing", {"release-value-empty"}, releaseHas("coreVersion", "")},
        {"NoVersion", {"version-missing"}, [](Json &release) { platform(release).erase("version"); }},
        {"VersionWithALetter", {"version-no-number"}, platformHas("maxSystem", "10.8.x")},
        {"VersionTooLarge", {"version-too-large"}, platformHas("maxSystem", "10.8.2147483648")},
        {"ShortUpperBound", {"bound-short"}, platformHas("maxSystem", "10.8")},
        {"FourNumbersOfASystem", {"version-long"}, platformHas("maxSystem", "10.8.9.1")},
        {"LeadingZero", {"version-leading-zero"}, platformHas("maxSystem", "10.08.9")},
        {"TwoSpellings",
         {"version-spelt-differently"},
         [](Json &release) { toolbar(release)["version"] = "1.0.1"; }},
        {"CutVersion",
         {"version-cut", "version-no-number", "version-spelt-differently"},
         platformHas("version", "1.0.1.0_2")},
        {"TenBeforeNine", {"version-text-order"}, tenBeforeNine},
        {"TenBeforeNineBesideElevenForOthers",
         {"version-text-order"},
         [](Json &release) {
             tenBeforeNine(release);
             besidePlatform({{"url", server + "HF_1.0.11.0/toolbar.pkg"},
                             {"version", "1.0.11.0"},
                             {"minVersion", "1.0.10.0"},
                             {"maxVersion", "1.0.10.9"}})(release);
         }},
        {"TenForAnotherSystemThanNine",
         {},
         [](Json &release) {
             platform(release).update(Json{{"version", "1.0.9.0"}, {"maxSystem", "10.7.9"}});
             services(release).update(Json{{"version", "1.0.9.0"}, {"maxSystem", "10.7.9"}});
             toolbar(release).update(
                 Json{{"version", "1.0.10.0"}, {"maxVersion", "1.0.9.9"}, {"minSystem", "10.8.0"}});
         }},
        {"NineOfARepostPackageOnly",
         {},
         [](Json &release) {
             services(release)["version"] = "1.0.9.0";
             for (Json *hotFix : {&platform(release), &toolbar(release)})
                 hotFix->update(Json{{"version", "1.0.10.0"}, {"maxVersion", "1.0.9.9"}});
         }},
        {"BuildOfLetters", {"build-no-number"}, platformHas("build", "x")},
        {"NoBuild", {"build-no-number"}, [](Json &release) { platform(release).erase("build"); }},
        {"BuildWithALetter", {"build-partly-number"}, platformHas("build", "130b")},
        {"BuildOfNothing", {"build-not-positive"}, platformHas("build", "0")},
    };
}

std::vector<LintCase> boundCases() {
    return {
        {"InvertedBounds", {"bounds-inverted"}, platformHas("minSystem", "10.9.0")},
        {"InvertedBoundsAboveEveryVersion", {"bounds-inverted"}, platformHas("minVersion", "9.0.0.0")},
        {"NoBounds",
         {"bounds-missing", "offered-again"},
         [](Json &release) {
             toolbar(release).erase("minVersion");
             toolbar(release).erase("maxVersion");
         }},
        {"UnreachableBound",
         {"bound-unreachable", "offered-again"},
         [](Json &release) {
             toolbar(release)["minVersion"] = "2.0.0.0";
             toolbar(release)["maxVersion"] = "2.0.0.9";
         }},
        {"OfferedAgain",
         {"offered-again"},
         [](Json &release) { toolbar(release)["maxVersion"] = "1.0.1.0"; }},
        {"Gap",
         {"bounds-gap"},
         [](Json &release) {
             toolbar(release).update(
                 Json{{"version", "1.0.3.0"}, {"minVersion", "1.0.2.0"}, {"maxVersion", "1.0.2.9"}});
         }},
        {"Overlap",
         {"bounds-overlap"},
         besidePlatform({{"url", server + "HF_1.0.1.1/platform.pkg"},
                         {"version", "1.0.1.1"},
                         {"maxVersion", "1.0.1.0"}})},
    };
}

std::vector<LintCase> packageCases() {
    return {
        {"Http",
         {"url-not-https"},
         platformHas("url", "http://download.brovik.example/HF_1.0.1.0/platform.pkg")},
        {"Ftp", {"url-scheme"}, platformHas("url", "ftp://download.brovik.example/HF_1.0.1.0/platform.pkg")},
        {"NoScheme", {"url-scheme"}, platformHas("url", "download.brovik.example/HF_1.0.1.0/platform.pkg")},
        {"PortOfLetters",
         {"url-malformed"},
         platformHas("url", "https://download.brovik.example:https/HF_1.0.1.0/platform.pkg")},
        {"NoHost", {"url-malformed"}, platformHas("url", "https:///HF_1.0.1.0/platform.pkg")},
        {"CatalogsOfNoHost",
         {"url-malformed"},
         [](Json &release) { release["catalogs"][0]["root"] = "https://[::1/catalogs"; }},
        {"BlankInUrl", {"url-blank"}, platformHas("url", server + "HF 1/platform.pkg")},
        {"DotsInUrl", {"url-dots"}, platformHas("url", server + "HF/../platform.pkg")},
        {"SharpInUrl", {"url-query"}, platformHas("url", server + "HF#1/platform.pkg")},
        {"PasswordInUrl", {"url-credentials"}, platformHas("url", "https://me:secret@host/platform.pkg")},
        {"UmlautInUrl", {"url-not-ascii"}, platformHas("url", server + "HF_\xc3\xa4/platform.pkg")},
        {"UrlTwice",
         {"url-twice"},
         besidePlatform(
             {{"file", "packages/full/suite.pkg"}, {"minVersion", "0.9.0.0"}, {"maxVersion", "0.9.9.9"}})},
        {"SharedFile",
         {"destination-shared"},
         besidePlatform({{"url", "https://mirror.brovik.example/HF_1.0.1.0/platform.pkg"}})},
        {"LetterCaseOfFiles",
         {"destination-letter-case"},
         besidePlatform({{"url", server + "HF_1.0.1.0/Platform.pkg"}})},
        {"NoFullInstall",
         {"fullinstall-missing"},
         [](Json &release) { release["catalogs"][1].erase("fullInstall"); }},
        {"ReplacedFullInstall",
         {"fullinstall-replaced"},
         [](Json &release) {
             install(suite(release), "full/suite.pkg", "full/suite.pkg");
             install(extras(release), "full/extras-suite.pkg", "suite.pkg");
         }},
        {"ForeignHash",
         {"fullinstall-foreign-hash"},
         [](Json &release) { suite(release)["name"] = "another"; }},
        {"ForeignFolder",
         {"fullinstall-folder"},
         [](Json &release) {
             install(extras(release), "full/uite.pkg", "full/uite.pkg");
             release["catalogs"][1]["productVersion"] = "1.0.0.9";
         }},
        {"SharedFullInstall",
         {"fullinstall-shared"},
         [](Json &release) {
             install(suite(release), "a/suite.pkg", "a/suite.pkg");
             install(extras(release), "b/suite.pkg", "b/suite.pkg");
         }},
        {"NoProductVersion",
         {"fullinstall-version"},
         [](Json &release) { release["catalogs"][1].erase("productVersion"); }},
        {"NoMainBuild",
         {"fullinstall-build"},
         [](Json &release) { release["catalogs"][1].erase("mainBuild"); }},
    };
}

std::vector<LintCase> replyCases() {
    return {
        {"NoCatalogs",
         {"reply-empty"},
         [](Json &release) {
             Json other = audience(release);
             other["affiliates"] = {"106"};
             other["products"] = Json::array({product("quaformac", {})});
             other["partners"] = Json::array();
             release["audience"].push_back(other);
         }},
        {"NoCatalogsForTheSecondAffiliate",
         {"audience-shadowed", "reply-empty"},
         [](Json &release) {
             Json other = audience(release);
             other.update(Json{{"affiliates", {"105", "106"}}, {"partners", Json::array()}});
             other["products"] = Json::array({product("quaformac", {})});
             release["audience"].push_back(other);
         }},
        {"CatalogTwice",
         {"reply-repeats-catalog"},
         [](Json &release) { audience(release)["partners"][0]["catalogs"].push_back("platform_maccat"); }},
        {"CatalogTwiceForTwoIds",
         {"reply-repeats-for-several"},
         [](Json &release) {
             audience(release)["products"].push_back(product("basicmac3.3", {"partner_maccat"}));
         }},
        {"UnreachedProduct",
         {"product-unreached"},
         [](Json &release) { audience(release)["partners"][0]["application"] = "quoformac"; }},
        {"UnreachedProductOfASharedCatalog",
         {"product-unreached"},
         [](Json &release) {
             audience(release)["partners"][0] = product("quoformac", {"platform_maccat", "partner_maccat"});
         }},
        {"UnusedCatalog",
         {"catalog-unused"},
         [](Json &release) {
             Json spare = release["catalogs"][1];
             spare["name"] = "spare_maccat";
             release["catalogs"].push_back(spare);
         }},
        {"RefusedCatalog",
         {"catalog-refused"},
         [](Json &release) {
             release["catalogs"][0]["name"] = "platform;maccat";
             audience(release)["products"][0]["catalogs"] = {"platform;maccat"};
         }},
        {"RootWithASlash",
         {"catalog-root-slash"},
         [](Json &release) { release["catalogs"][0]["root"] = server + "catalogs/"; }},
        {"AffiliateTwice",
         {"audience-shadowed"},
         [](Json &release) {
             audience(release)["affiliates"] = {"105", "105"};
         }},
        {"AffiliateWithADash",
         {"affiliate-dash"},
         [](Json &release) { audience(release)["affiliates"] = {"105-1"}; }},
        {"ApplicationWithAComma",
         {"application-comma", "reply-empty"},
         [](Json &release) { audience(release)["products"].push_back(product("a,b", {"platform_maccat"})); }},
        {"BrandingBuildElsewhere",
         {"branding-build-unread"},
         [](Json &release) { release["catalogs"][0]["brandingBuild"] = "5"; }},
        {"NoBrandingBuild",
         {"branding-build-missing"},
         [](Json &release) {
             release["catalogs"][1]["name"] = "dynamicbranding_maccat";
             audience(release)["partners"][0]["catalogs"] = {"dynamicbranding_maccat"};
         }},
    };
}

std::vector<LintCase> orderCases() {
    return {
        {"RepostWithoutName",
         {"repost-not-admitted"},
         [](Json &release) {
             release["order"] = {"platform.pkg", "toolbar.pkg"};
         }},
        {"RepostsOfOneName",
         {"repost-shared-name"},
         [](Json &release) { addRepost(release, "web-services.pkg"); }},
        {"RepostsOfOneNameForSomeMachines",
         {"repost-shared-name"},
         [](Json &release) {
             addRepost(release, "web-services.pkg");
             services(release)["minVersion"] = "1.0.0.5";
         }},
        {"ManyRepostsOfOneNameAmongManyNames",
         {"order-name-unused", "repost-shared-name"},
         [](Json &release) {
             for (int i = 0; i < 2000; ++i) {
                 addRepost(release, std::to_string(i) + "-services.pkg");
                 release["order"].push_back("none-" + std::to_string(i));
             }
         }},
        {"NameOfNothing",
         {"order-name-unused"},
         [](Json &release) { release["order"].push_back("none.pkg"); }},
        {"NameInOtherCase",
         {"order-name-letter-case"},
         [](Json &release) {
             release["order"] = {"services.pkg", "Platform.pkg", "toolbar.pkg"};
         }},
        {"NameTwice", {"order-name-twice"}, [](Json &release) { release["order"].push_back("toolbar.pkg"); }},
        {"NameWithinAnother",
         {"order-name-contained"},
         [](Json &release) {
             addRepost(release, "web-services.pkg");
             release["order"].push_back("web-services.pkg");
         }},
        {"NothingDecides", {"order-undecided"}, [](Json &release) { release["order"] = {"services.pkg"}; }},
    };
}

std::vector<LintCase> fileCases() {
    const Change nothing = [](Json &) {};
    return {
        {"NoFile", {"file-missing"}, nothing, false, [] { fs::remove(platformFile); }},
        {"FileOfAnImpossibleName", {"file-missing"}, platformHas("file", std::string(300, 'x'))},
        {"EmptyFile", {"file-empty"}, nothing, false, [] { fs::resize_file(platformFile, 0); }},
        {"FileOutside",
         {"file-outside"},
         platformHas("file", "../platform.pkg"),
         false,
         [] { fs::rename(platformFile, "../platform.pkg"); }},
        {"BuiltBeforeAChange", {"built-outdated"}, releaseHas("releaseName", "basicmac3.5"), true},
        {"BuiltBeforeACatalogsChange", {"built-outdated"}, platformHas("build", "131"), true},
        {"PackageOfOtherContent",
         {"built-hash"},
         nothing,
         true,
         [] { writeText(platformFile, std::string(fs::file_size(platformFile), 'x')); }},
        {"PackageOfOtherSize",
         {"built-hash", "built-size"},
         nothing,
         true,
         [] { writeText(platformFile, "x"); }},
        {"BuiltSizeOfOther",
         {"built-size"},
         nothing,
         true,
         [] { replaceIn(builtCatalog, "<size>", "<size>1"); }},
    };
}

} // namespace

std::vector<LintCase> releaseCases() {
    std::vector<LintCase> all;
    for (const auto &cases :
         {valueCases(), boundCases(), packageCases(), replyCases(), orderCases(), fileCases()})
        all.insert(all.end(), cases.begin(), cases.end());
    return all;
}
