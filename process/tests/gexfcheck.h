// What the GEXF 1.3 schema asks of a file, checked without the schema (it is not at hand
// offline): the namespace and version, the order of meta, attributes, nodes and edges, unique
// node and edge ids, edges between existing nodes, numeric weights, attribute values only for
// declared attributes and of their type, time only in dynamic graphs, and spells ordered. The
// file is read back as well, so that tests can compare it with what was exported.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

// The outcome of a check: every error found, plus the graph type, mode and elements as read back
// for comparison with the export.
struct CheckedGexf
{
    // One attvalue's text and its period bounds; a bound stays 0 when its attribute is absent.
    struct Value
    {
        QString value;
        int start = 0;
        int end = 0;
    };
    struct Spell
    {
        int start = 0;
        int end = 0;
    };
    // A node or an edge. `source` and `target` are filled only for edges, and `weight` stays 1.0
    // when the edge has no weight attribute.
    struct Element
    {
        QString id;
        QString label;
        QString source;   // edges
        QString target;
        double weight = 1.0;
        // A title can hold several values, one per dated attvalue in a dynamic graph.
        QMultiMap<QString, Value> values;   // by attribute title
        std::vector<Spell> spells;
        // `QMultiMap::value` returns the most recently inserted value for the title, or an empty
        // string when the title has none.
        QString value(const QString &title) const { return values.value(title).value; }
    };

    QStringList errors;   // empty when the file passes every check
    bool dynamic = false;
    QString defaultEdgeType;
    std::vector<Element> nodes;
    std::vector<Element> edges;

    // A linear search that returns the first node with this id, or nullptr when there is none.
    const Element *node(const QString &id) const
    {
        for (const Element &n : nodes)
            if (n.id == id)
                return &n;
        return nullptr;
    }
};

namespace gexfcheck {

// The list must end with nullptr. The comparison is exact and case-sensitive.
inline bool oneOf(const QString &value, const char *const *allowed)
{
    for (; *allowed; ++allowed)
        if (value == QLatin1String(*allowed))
            return true;
    return false;
}

// The title and type of one declared attribute, stored under its id.
struct Declared
{
    QString title;
    QString type;
};

// Reads the bytes in one forward pass of a single QXmlStreamReader, so each instance serves one
// `run` only. Each read method consumes its element's children before returning to its caller's
// loop.
class Checker
{
public:
    explicit Checker(const QByteArray &bytes) : m_xml(bytes) {}

    CheckedGexf run()
    {
        // `readNextStartElement` is false on an empty document or a parse error, and both are
        // reported as a wrong root.
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("gexf"))
            fail(QStringLiteral("the root element is not <gexf>"));
        else
            readGexf();
        // XML errors are appended after the structural ones. The result is returned whether or not
        // errors were found.
        if (m_xml.hasError())
            fail(QStringLiteral("XML: ") + m_xml.errorString());
        return m_result;
    }

private:
    // Each error is prefixed with the reader's current line, and checking goes on after it.
    void fail(const QString &why)
    {
        m_result.errors << QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(why);
    }
    // A missing attribute reads as an empty string, so `hasAttribute` is needed to tell absent
    // from empty.
    QString attribute(const char *name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool hasAttribute(const char *name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }

    void readGexf()
    {
        if (m_xml.namespaceUri() != QLatin1String("http://gexf.net/1.3"))
            fail(QStringLiteral("namespace %1 is not http://gexf.net/1.3").arg(m_xml.namespaceUri().toString()));
        if (attribute("version") != QLatin1String("1.3"))
            fail(QStringLiteral("version \"%1\" is not 1.3").arg(attribute("version")));
        int graphs = 0;
        // `<meta>` is accepted once and only before `<graph>`. Reading the graph closes it off.
        bool metaAllowed = true;
        while (m_xml.readNextStartElement()) {
            if (m_xml.namespaceUri() != QLatin1String("http://gexf.net/1.3"))
                fail(QStringLiteral("<%1> outside the GEXF namespace").arg(m_xml.name().toString()));
            if (m_xml.name() == QLatin1String("meta") && metaAllowed) {
                metaAllowed = false;
                m_xml.skipCurrentElement();
            } else if (m_xml.name() == QLatin1String("graph") && graphs == 0) {
                ++graphs;
                metaAllowed = false;
                readGraph();
            } else {
                fail(QStringLiteral("unexpected <%1> in <gexf>").arg(m_xml.name().toString()));
                m_xml.skipCurrentElement();
            }
        }
        if (graphs != 1)
            fail(QStringLiteral("no <graph>"));
    }

    void readGraph()
    {
        static const char *const edgeTypes[] = {"directed", "undirected", "mutual", nullptr};
        static const char *const modes[] = {"static", "dynamic", "slice", nullptr};
        static const char *const timeFormats[] = {"integer", "double", "date", "dateTime", nullptr};
        m_result.defaultEdgeType = attribute("defaultedgetype");
        if (hasAttribute("defaultedgetype") && !oneOf(m_result.defaultEdgeType, edgeTypes))
            fail(QStringLiteral("defaultedgetype \"%1\"").arg(m_result.defaultEdgeType));
        if (hasAttribute("mode") && !oneOf(attribute("mode"), modes))
            fail(QStringLiteral("graph mode \"%1\"").arg(attribute("mode")));
        // Only the exact mode "dynamic" allows times, so "slice" and an absent mode count as
        // static.
        m_result.dynamic = attribute("mode") == QLatin1String("dynamic");
        if (hasAttribute("timeformat") && !oneOf(attribute("timeformat"), timeFormats))
            fail(QStringLiteral("timeformat \"%1\"").arg(attribute("timeformat")));
        // Spells are checked as integers: the only time format these files use.
        m_integerTime = !hasAttribute("timeformat") || attribute("timeformat") == QLatin1String("integer");
        if (m_result.dynamic && !m_integerTime)
            fail(QStringLiteral("a dynamic graph whose time is not in period numbers"));

        // Any number of `<attributes>` may come before `<nodes>`. After `<nodes>`, only one
        // `<edges>` is accepted, and nothing after it.
        int stage = 0;   // 0 attributes, 1 nodes, 2 edges
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            if (name == QLatin1String("attributes") && stage == 0) {
                readAttributes();
            } else if (name == QLatin1String("nodes") && stage == 0) {
                stage = 1;
                readElements(false);
            } else if (name == QLatin1String("edges") && stage == 1) {
                stage = 2;
                readElements(true);
            } else {
                fail(QStringLiteral("unexpected <%1> in <graph>").arg(name.toString()));
                m_xml.skipCurrentElement();
            }
        }
        if (stage != 2)
            fail(QStringLiteral("<graph> without <nodes> and <edges>"));
        // Endpoints are checked only after all nodes are read, so an edge may name any node of the
        // graph. These errors carry no line number because the reader has moved past the edges.
        for (const CheckedGexf::Element &edge : m_result.edges)
            for (const QString &end : {edge.source, edge.target})
                if (!m_nodeIds.contains(end))
                    m_result.errors << QStringLiteral("edge %1: no node \"%2\"").arg(edge.id, end);
    }

    void readAttributes()
    {
        static const char *const types[] = {"integer", "long", "double", "float", "boolean", "string", "anyURI",
                                            "bigdecimal", "biginteger", "byte", "char", "short", "liststring",
                                            "listboolean", "listinteger", "listlong", "listfloat", "listdouble",
                                            "listbyte", "listshort", "listbigdecimal", "listbiginteger", "listchar", nullptr};
        // After a class error, any class other than "edge" is recorded as node declarations.
        const QString kind = attribute("class");
        if (kind != QLatin1String("node") && kind != QLatin1String("edge"))
            fail(QStringLiteral("attributes of class \"%1\"").arg(kind));
        if (hasAttribute("mode") && attribute("mode") != QLatin1String("static") && attribute("mode") != QLatin1String("dynamic"))
            fail(QStringLiteral("attributes mode \"%1\"").arg(attribute("mode")));
        QHash<QString, Declared> &declared = kind == QLatin1String("edge") ? m_edgeAttributes : m_nodeAttributes;
        // Every child is skipped after its attributes are read, including unexpected ones, so the
        // loop stays at this depth.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("attribute")) {
                fail(QStringLiteral("unexpected <%1> in <attributes>").arg(m_xml.name().toString()));
            } else {
                const QString id = attribute("id");
                if (id.isEmpty() || !hasAttribute("title"))
                    fail(QStringLiteral("an attribute without id or title"));
                if (!oneOf(attribute("type"), types))
                    fail(QStringLiteral("attribute %1 of type \"%2\"").arg(id, attribute("type")));
                if (declared.contains(id))
                    fail(QStringLiteral("attribute %1 declared twice").arg(id));
                // A repeated id replaces the earlier declaration after the error.
                declared.insert(id, {attribute("title"), attribute("type")});
            }
            m_xml.skipCurrentElement();
        }
    }

    // Returns false when the attribute is absent. When it is present, the result tells whether it
    // parsed as an integer, and `*value` is 0 on failure.
    bool readTime(const char *name, int *value)
    {
        if (!hasAttribute(name))
            return false;
        bool ok = false;
        *value = attribute(name).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("%1 \"%2\" is not a period number").arg(QLatin1String(name), attribute(name)));
        return ok;
    }

    // Start and end of an element, a spell or a value; both required once time is used here.
    CheckedGexf::Spell readSpellAttributes(const QString &what)
    {
        // An absent bound stays 0, and the order is checked only when both bounds are present. For
        // example, start 5 with end 3 fails.
        CheckedGexf::Spell spell;
        const bool start = readTime("start", &spell.start);
        const bool end = readTime("end", &spell.end);
        if ((start || end) && !m_result.dynamic)
            fail(QStringLiteral("%1 has a time in a static graph").arg(what));
        if (start && end && spell.start > spell.end)
            fail(QStringLiteral("%1 ends (%2) before it starts (%3)").arg(what).arg(spell.end).arg(spell.start));
        return spell;
    }

    void readElements(bool edges)
    {
        const QLatin1String itemName(edges ? "edge" : "node");
        // -1 means the count attribute is absent. A count that is not a number reads as 0.
        const int declaredCount = hasAttribute("count") ? attribute("count").toInt() : -1;
        int count = 0;
        // Edge ids are checked only within this block. Node ids are kept in a member so that the
        // graph can check edge endpoints afterwards.
        QSet<QString> edgeIds;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != itemName) {
                fail(QStringLiteral("unexpected <%1>").arg(m_xml.name().toString()));
                m_xml.skipCurrentElement();
                continue;
            }
            ++count;
            CheckedGexf::Element element;
            element.id = attribute("id");
            element.label = attribute("label");
            const QString what = QStringLiteral("%1 \"%2\"").arg(itemName, element.id);
            if (edges) {
                element.source = attribute("source");
                element.target = attribute("target");
                if (element.source.isEmpty() || element.target.isEmpty())
                    fail(what + QStringLiteral(" without source or target"));
                // Edges without an id attribute are never reported as duplicates, even though each
                // inserts an empty id.
                if (hasAttribute("id") && edgeIds.contains(element.id))
                    fail(what + QStringLiteral(": id used twice"));
                edgeIds.insert(element.id);
                if (hasAttribute("weight")) {
                    bool ok = false;
                    element.weight = attribute("weight").toDouble(&ok);
                    if (!ok)
                        fail(what + QStringLiteral(": weight \"%1\" is not a number").arg(attribute("weight")));
                }
                static const char *const edgeTypes[] = {"directed", "undirected", "mutual", nullptr};
                if (hasAttribute("type") && !oneOf(attribute("type"), edgeTypes))
                    fail(what + QStringLiteral(": type \"%1\"").arg(attribute("type")));
            } else {
                // An id-less node is reported only as missing its id, not as a duplicate, because
                // of the else.
                if (!hasAttribute("id"))
                    fail(QStringLiteral("a node without id"));
                else if (m_nodeIds.contains(element.id))
                    fail(what + QStringLiteral(": id used twice"));
                m_nodeIds.insert(element.id);
            }
            // The element's own period is checked but not stored.
            readSpellAttributes(what);
            readElementContent(element, edges ? m_edgeAttributes : m_nodeAttributes, what);
            (edges ? m_result.edges : m_result.nodes).push_back(element);
        }
        // The declared count is compared with the number of matching children only. Unexpected
        // children are not counted.
        if (declaredCount >= 0 && declaredCount != count)
            fail(QStringLiteral("count %1 for %2 %3s").arg(declaredCount).arg(count).arg(itemName));
    }

    // Values are checked against the declarations passed in: node declarations for nodes, edge
    // declarations for edges.
    void readElementContent(CheckedGexf::Element &element, const QHash<QString, Declared> &declared, const QString &what)
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("attvalues")) {
                while (m_xml.readNextStartElement()) {
                    readValue(element, declared, what);
                    m_xml.skipCurrentElement();
                }
            } else if (m_xml.name() == QLatin1String("spells")) {
                if (!m_result.dynamic)
                    fail(what + QStringLiteral(" has spells in a static graph"));
                while (m_xml.readNextStartElement()) {
                    const CheckedGexf::Spell spell = readSpellAttributes(what + QStringLiteral(" spell"));
                    // Spells must follow one another strictly. For example, [1, 3] followed by [3,
                    // 5] fails because 3 is not after 3.
                    if (!element.spells.empty() && spell.start <= element.spells.back().end)
                        fail(what + QStringLiteral(": spell [%1, %2] not after the previous one").arg(spell.start).arg(spell.end));
                    element.spells.push_back(spell);
                    m_xml.skipCurrentElement();
                }
                if (element.spells.empty())
                    fail(what + QStringLiteral(": <spells> without a spell"));
            } else {
                fail(what + QStringLiteral(": unexpected <%1>").arg(m_xml.name().toString()));
                m_xml.skipCurrentElement();
            }
        }
    }

    void readValue(CheckedGexf::Element &element, const QHash<QString, Declared> &declared, const QString &what)
    {
        const QString id = attribute("for");
        // A value for an undeclared id is reported and not stored.
        if (!declared.contains(id)) {
            fail(what + QStringLiteral(": value for the undeclared attribute \"%1\"").arg(id));
            return;
        }
        if (!hasAttribute("value"))
            fail(what + QStringLiteral(": attvalue without value"));
        const Declared &attributeDeclared = declared[id];
        const QString value = attribute("value");
        // Only integer, long, double and float are parsed. Every other type passes whatever its
        // text.
        bool ok = true;
        if (attributeDeclared.type == QLatin1String("integer") || attributeDeclared.type == QLatin1String("long"))
            value.toLongLong(&ok);
        else if (attributeDeclared.type == QLatin1String("double") || attributeDeclared.type == QLatin1String("float"))
            value.toDouble(&ok);
        if (!ok)
            fail(what + QStringLiteral(": \"%1\" is not a %2").arg(value, attributeDeclared.type));
        const CheckedGexf::Spell spell = readSpellAttributes(what + QStringLiteral(" value"));
        // The value is stored under the attribute's title, not its id, as `Element::value`
        // expects.
        element.values.insert(attributeDeclared.title, {value, spell.start, spell.end});
    }

    QXmlStreamReader m_xml;
    CheckedGexf m_result;
    // Declarations keyed by attribute id, kept apart for nodes and edges.
    QHash<QString, Declared> m_nodeAttributes;
    QHash<QString, Declared> m_edgeAttributes;
    // Every node id in the graph, used for the duplicate check and the endpoint check.
    QSet<QString> m_nodeIds;
    bool m_integerTime = true;
};

} // namespace gexfcheck

// Checks one file in a single call, so a test does not have to keep a Checker.
inline CheckedGexf checkGexf(const QByteArray &bytes)
{
    return gexfcheck::Checker(bytes).run();
}
