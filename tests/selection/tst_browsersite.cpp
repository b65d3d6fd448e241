/*
 * Tests how BrowserSite finds the host of the page in front of a browser through the accessibility
 * tree. It first walks upward from the focused element, then searches breadth-first from the
 * focused or main window, and only for known browser ids. Trees are built from simulated nodes
 * whose AXRole reads are counted, so tests can check how many elements a search visits. The last
 * test passes the host to Settings to see which disabled-site entries cover it.
 */
#include <QTest>

#include "platform/sim/SimDesktop.h"
#include "selection/BrowserSite.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

namespace {

using Node = std::shared_ptr<SimAXNode>;

// A value as a test column holds it: an invalid variant for none, a QUrl, a QString, or a
// number for a value of the wrong type.
std::optional<AXValue> axValue(const QVariant& value) {
    // A number becomes qint64, which the AXURL reader does not take, so it tests an address of the
    // wrong type.
    switch (value.typeId()) {
        case QMetaType::QUrl:
            return value.toUrl();
        case QMetaType::QString:
            return value.toString();
        case QMetaType::LongLong:
            return value.toLongLong();
        default:
            return std::nullopt;
    }
}

// An invalid variant removes the attribute instead of storing an empty value.
void setOrUnset(const Node& node, const QString& attribute, const QVariant& value) {
    if (auto v = axValue(value)) {
        node->set(attribute, *v);
    } else {
        node->unset(attribute);
    }
}

// Every node built here; parents and children point at each other, so the links are cut
// after each test.
QList<Node>& made() {
    // Keeps every node alive until cleanup() empties the list.
    static QList<Node> nodes;
    return nodes;
}

// Every node gets a role, because the searches read AXRole on each element they visit.
Node plain(const QString& role = QStringLiteral("AXGroup")) {
    Node node = SimAccessibility::node();
    node->set("AXRole", role);
    made().append(node);
    return node;
}

Node webArea(const QVariant& url) {
    Node node = plain(QStringLiteral("AXWebArea"));
    setOrUnset(node, "AXURL", url);
    return node;
}

void link(const Node& child, const Node& parent) {
    child->set("AXParent", AXElement(parent));
    // When the parent has no child list yet, get_if gives null and the child starts a new one;
    // otherwise it is appended in place.
    auto children = std::get_if<QList<AXElement>>(&parent->attributes["AXChildren"]);
    if (!children) {
        parent->set("AXChildren", QList<AXElement>{child});
    } else {
        children->append(child);
    }
}

// The id "firefox" is one of those onlyBrowsersAreAsked treats as a browser.
const RunningApplication firefox{QStringLiteral("firefox"), 3000, QStringLiteral("Firefox")};

// A browser in front of a simulated desktop whose tree the test builds.
struct Desk {
    SimDesktop desktop;
    BrowserSite site{desktop.accessibility};

    // Returns the simulated application element for the app's process identifier.
    Node application(const RunningApplication& app = firefox) {
        return desktop.accessibility.application(app.processIdentifier);
    }
    void focus(const Node& node) { application()->set("AXFocusedUIElement", AXElement(node)); }
    // Reads of AXRole serve as the count of elements a search examined.
    int visited() const { return desktop.accessibility.reads.count("AXRole"); }
};

}  // namespace

class BrowserSiteTest : public QObject {
    Q_OBJECT
private slots:
    // Clearing attributes drops the parent and child references between nodes, so they can be
    // freed before the next test.
    void cleanup() {
        for (const Node& node : made()) {
            node->attributes.clear();
        }
        made().clear();
    }

    // The host of the focused page, found from a text field inside it.
    void hostOfThePage_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("url");
        QTest::addColumn<QString>("expected");  // empty: none

        const QString web = "AXWebArea";
        QTest::newRow("an address, lower-cased")
            << web << QVariant(QUrl("https://Docs.Example.COM/Guide?q=A")) << "docs.example.com";
        QTest::newRow("a text that parses")
            << web << QVariant("https://news.example.org/a") << "news.example.org";
        QTest::newRow("a host with a port")
            << web << QVariant("http://localhost:8080/") << "localhost";
        // Text that does not parse, about:blank and a file address all give no host.
        QTest::newRow("a text that does not parse") << web << QVariant("http://[") << "";
        QTest::newRow("a page without a host") << web << QVariant(QUrl("about:blank")) << "";
        QTest::newRow("a local file") << web << QVariant("file:///home/u/notes.html") << "";
        QTest::newRow("no address") << web << QVariant() << "";
        // A number under AXURL is treated as no address.
        QTest::newRow("an address of another type") << web << QVariant(qlonglong(3)) << "";
        // The same address on a node whose role is not AXWebArea is not taken.
        QTest::newRow("not a web area")
            << "AXGroup" << QVariant(QUrl("https://example.com/")) << "";
    }
    void hostOfThePage() {
        QFETCH(QString, role);
        QFETCH(QVariant, url);
        QFETCH(QString, expected);
        Desk desk;
        Node page = webArea(url);
        page->set("AXRole", role);
        // The focused text field sits inside the page, which is found by walking up from it.
        Node field = plain("AXTextField");
        link(field, page);
        desk.focus(field);

        const auto host = desk.site.host(firefox);
        QCOMPARE(host.value_or(QString()), expected);
        // Reading the host also sets the application element's messaging timeout to 0.1 s.
        QCOMPARE(desk.application()->messagingTimeout, 0.1);
    }

    void onlyBrowsersAreAsked_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("browser");
        // Both reverse-domain ids and short names count as browsers.
        for (const char* id :
             {"com.apple.Safari", "org.mozilla.firefox", "app.zen-browser.zen", "com.google.Chrome",
              "firefox", "zen", "chromium", "google-chrome", "brave-browser", "microsoft-edge"}) {
            QTest::newRow(id) << id << true;
        }
        QTest::newRow("an editor") << "org.gnome.TextEditor" << false;
        // Matching is exact, so a capitalised id is not a browser.
        QTest::newRow("ids are compared exactly") << "Firefox" << false;
        QTest::newRow("no id") << "" << false;
    }
    void onlyBrowsersAreAsked() {
        QFETCH(QString, id);
        QFETCH(bool, browser);
        Desk desk;
        const RunningApplication app{id, 4000, "App"};
        desk.application(app)->set("AXFocusedUIElement",
                                   AXElement(webArea(QUrl("https://example.com/"))));

        QCOMPARE(desk.site.host(app),
                 browser ? std::optional<QString>("example.com") : std::optional<QString>());
        if (!browser) {
            // For any other application not a single attribute is read.
            QCOMPARE(desk.desktop.accessibility.reads, QStringList());
        }
        // With no application in front there is no host.
        QCOMPARE(desk.site.host(std::nullopt), std::optional<QString>());
    }

    // The focused element and up to 39 ancestors; a parent cycle ends at the bound.
    void upwardPassIsBounded_data() {
        QTest::addColumn<int>("depth");  // steps from the focused element to the web area
        QTest::addColumn<bool>("found");
        QTest::newRow("the focused element itself") << 0 << true;
        // The bound covers the focused element plus 39 ancestors, 40 elements in all.
        QTest::newRow("the 39th ancestor") << 39 << true;
        QTest::newRow("the 40th ancestor is too far") << 40 << false;
    }
    void upwardPassIsBounded() {
        QFETCH(int, depth);
        QFETCH(bool, found);
        Desk desk;
        QList<Node> chain;
        for (int i = 0; i < depth; ++i) {
            chain.append(plain());
        }
        chain.append(webArea(QUrl("https://example.com/")));
        for (int i = 0; i + 1 < chain.size(); ++i) {
            // Each node's parent is the next one; an upward walk needs no child lists.
            chain[i]->set("AXParent", AXElement(chain[i + 1]));
        }
        desk.focus(chain.first());

        QCOMPARE(desk.site.host(firefox).has_value(), found);
        // Depth 39 visits 40 elements and the web area is the last; depth 40 stops after 40
        // without reaching it.
        QCOMPARE(desk.visited(), std::min(depth + 1, BrowserSite::upwardLimit));
    }

    void parentCycleEndsAtTheBound() {
        Desk desk;
        Node a = plain();
        Node b = plain();
        // a and b are each other's parent, so only the bound ends the walk.
        a->set("AXParent", AXElement(b));
        b->set("AXParent", AXElement(a));
        desk.focus(a);
        QCOMPARE(desk.site.host(firefox), std::optional<QString>());
        QCOMPARE(desk.visited(), BrowserSite::upwardLimit);
    }

    // Nothing focused in the page: breadth-first from the window, at most 400 elements.
    void windowSearch_data() {
        QTest::addColumn<QString>("window");  // "focused", "main" or "none"
        QTest::addColumn<int>("before");      // plain siblings visited before the web area
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("visited");
        // The window, then 398 siblings, then the web area make 400 visits. With 399 siblings the
        // 400th visit is the last sibling, so the web area is never reached.
        QTest::newRow("the 400th element") << "focused" << 398 << "example.com" << 400;
        QTest::newRow("the 401st is too far") << "focused" << 399 << "" << 400;
        // A focused window of the wrong type is passed over for the main window: root, 3 siblings
        // and the web area make 5 visits.
        QTest::newRow("the main window when none is focused") << "main" << 3 << "example.com" << 5;
        // With neither window set and nothing focused, no element is visited.
        QTest::newRow("no window") << "none" << 0 << "" << 0;
    }
    void windowSearch() {
        QFETCH(QString, window);
        QFETCH(int, before);
        QFETCH(QString, expected);
        QFETCH(int, visited);
        Desk desk;
        Node root = plain("AXWindow");
        for (int i = 0; i < before; ++i) {
            link(plain(), root);
        }
        link(webArea(QUrl("https://example.com/")), root);
        if (window == "focused") {
            desk.application()->set("AXFocusedWindow", AXElement(root));
            // The main window is not searched while a focused window exists, even when the focused
            // one yields nothing.
            desk.application()->set("AXMainWindow", AXElement(plain("AXWindow")));
        } else if (window == "main") {
            desk.application()->set("AXFocusedWindow", QString("not an element"));
            desk.application()->set("AXMainWindow", AXElement(root));
        }

        QCOMPARE(desk.site.host(firefox).value_or(QString()), expected);
        QCOMPARE(desk.visited(), visited);
    }

    void windowSearchIsBreadthFirst() {
        Desk desk;
        Node root = plain("AXWindow");
        Node toolbar = plain();
        link(toolbar, root);
        // The sidebar page sits two levels down and the main page one, so breadth-first order
        // reaches the main page first.
        link(webArea(QUrl("https://sidebar.example.com/")), toolbar);
        link(webArea(QUrl("https://page.example.com/")), root);
        // A child that points back at the window must not trap the search.
        link(root, toolbar);
        desk.application()->set("AXFocusedWindow", AXElement(root));
        // The focused button has no parent, so the upward pass fails after one element and the
        // window search runs.
        desk.focus(plain("AXButton"));  // focused, but outside any page

        QCOMPARE(desk.site.host(firefox), std::optional<QString>("page.example.com"));
    }

    // The host read from the page decides whether a listed domain covers it.
    void listedSitesCoverThePage_data() {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("page");  // empty: no web area
        QTest::addColumn<bool>("disabled");
        QTest::newRow("the domain") << "example.com"
                                    << "https://example.com/" << true;
        // A listed domain covers itself and every subdomain, compared against the lower-cased
        // host.
        QTest::newRow("a subdomain, written in capitals") << "example.com"
                                                          << "https://Docs.EXAMPLE.com/x" << true;
        QTest::newRow("a deeper subdomain") << "example.com"
                                            << "https://a.b.example.com/" << true;
        // The match needs a dot before the listed domain, so "xexample.com" is not covered.
        QTest::newRow("no dot before the domain") << "example.com"
                                                  << "https://xexample.com/" << false;
        // A listed subdomain does not cover its parent domain.
        QTest::newRow("a listed subdomain leaves its parent") << "sub.example.com"
                                                              << "https://example.com/" << false;
        // No page means no host, which no entry covers.
        QTest::newRow("no page in front") << "example.com"
                                          << "" << false;
    }
    void listedSitesCoverThePage() {
        QFETCH(QString, listed);
        QFETCH(QString, page);
        QFETCH(bool, disabled);
        Desk desk;
        // Settings are stored under the simulated desktop's config directory.
        UserDefaults defaults(desk.desktop.paths.configHome());
        Settings settings(defaults);
        settings.setDisabledSite(true, listed);
        if (!page.isEmpty()) {
            desk.focus(webArea(QUrl(page)));
        }
        QCOMPARE(settings.isDisabled(desk.site.host(firefox)), disabled);
    }
};

QTEST_GUILESS_MAIN(BrowserSiteTest)
#include "tst_browsersite.moc"
