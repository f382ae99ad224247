/*
 * Serialises a GexfGraph into GEXF 1.3 XML with QXmlStreamWriter and writes it to disk. gexfBytes
 * walks the graph in a fixed order: meta, then the graph element with its attribute declarations,
 * then every node, then every edge. The helpers in the anonymous namespace write the declarations,
 * the attribute values and the spells. The graph's dynamic flag is passed down to each helper,
 * which writes spells and time attributes only when it is set. spellsOfPeriods and the cluster
 * helpers build the spells and values that callers put on nodes.
 */
#include "process/gexf.h"

#include <QDate>
#include <QXmlStreamWriter>

#include "app/fileutil.h"

namespace {

const QString kNamespace = QStringLiteral("http://gexf.net/1.3");

// Start and end go on the element that is currently open, so this must follow writeEmptyElement or
// writeStartElement directly, before any child or text is written.
void writeSpellAttributes(QXmlStreamWriter &xml, const GexfSpell &spell)
{
    xml.writeAttribute(QStringLiteral("start"), QString::number(spell.start));
    xml.writeAttribute(QStringLiteral("end"), QString::number(spell.end));
}

// Writes nothing for an empty list, so a graph without edge attributes gets no empty attributes
// block; kind is the GEXF class, node or edge.
void writeAttributes(QXmlStreamWriter &xml, const QString &kind, bool dynamic, const std::vector<GexfAttribute> &attributes)
{
    if (attributes.empty())
        return;
    xml.writeStartElement(QStringLiteral("attributes"));
    xml.writeAttribute(QStringLiteral("class"), kind);
    xml.writeAttribute(QStringLiteral("mode"), dynamic ? QStringLiteral("dynamic") : QStringLiteral("static"));
    for (const GexfAttribute &attribute : attributes) {
        xml.writeEmptyElement(QStringLiteral("attribute"));
        xml.writeAttribute(QStringLiteral("id"), attribute.id);
        xml.writeAttribute(QStringLiteral("title"), attribute.title);
        xml.writeAttribute(QStringLiteral("type"), attribute.type);
    }
    xml.writeEndElement();
}

// Values go into an attvalues block, and in a dynamic graph each value carries its own spell. The
// node's or edge's own spells block is written only for a dynamic graph with at least one spell,
// so a static graph never shows spells even when the vectors are filled.
void writeValuesAndSpells(QXmlStreamWriter &xml, bool dynamic, const std::vector<GexfValue> &values,
                          const std::vector<GexfSpell> &spells)
{
    if (!values.empty()) {
        xml.writeStartElement(QStringLiteral("attvalues"));
        for (const GexfValue &value : values) {
            xml.writeEmptyElement(QStringLiteral("attvalue"));
            xml.writeAttribute(QStringLiteral("for"), value.attribute);
            xml.writeAttribute(QStringLiteral("value"), value.value);
            if (dynamic)
                writeSpellAttributes(xml, value.spell);
        }
        xml.writeEndElement();
    }
    if (dynamic && !spells.empty()) {
        xml.writeStartElement(QStringLiteral("spells"));
        for (const GexfSpell &spell : spells) {
            xml.writeEmptyElement(QStringLiteral("spell"));
            writeSpellAttributes(xml, spell);
        }
        xml.writeEndElement();
    }
}

} // namespace

// Extends the last spell while each number is one more than its end: {3, 4, 5, 7} gives [3, 5] and
// [7, 7]. A repeated number opens a new spell, so {2, 2} gives [2, 2] twice. An empty list gives
// no spell.
std::vector<GexfSpell> spellsOfPeriods(const std::vector<int> &periods)
{
    std::vector<GexfSpell> spells;
    for (int period : periods) {
        if (!spells.empty() && spells.back().end + 1 == period)
            spells.back().end = period;
        else
            spells.push_back({period, period});
    }
    return spells;
}

// The ids double as titles, and clusterNodeValues must name them in this same order.
std::vector<GexfAttribute> clusterNodeAttributes()
{
    return {{QStringLiteral("cluster"), QStringLiteral("cluster"), QStringLiteral("integer")},
            {QStringLiteral("quadrant"), QStringLiteral("quadrant"), QStringLiteral("integer")},
            {QStringLiteral("frequency"), QStringLiteral("frequency"), QStringLiteral("integer")},
            {QStringLiteral("period"), QStringLiteral("period"), QStringLiteral("string")}};
}

// Every value carries the same spell, which the writer uses only in a dynamic graph.
std::vector<GexfValue> clusterNodeValues(int cluster, int quadrant, int frequency, const QString &period, GexfSpell spell)
{
    return {{QStringLiteral("cluster"), QString::number(cluster), spell},
            {QStringLiteral("quadrant"), QString::number(quadrant), spell},
            {QStringLiteral("frequency"), QString::number(frequency), spell},
            {QStringLiteral("period"), period, spell}};
}

QByteArray gexfBytes(const GexfGraph &graph, const QString &today)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    // One-space indentation and line breaks only add whitespace between elements.
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    // The declaration lands on the root element, so the children written below without a namespace
    // fall under it unprefixed.
    xml.writeDefaultNamespace(kNamespace);
    xml.writeStartElement(kNamespace, QStringLiteral("gexf"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.3"));

    xml.writeStartElement(QStringLiteral("meta"));
    // The date is taken as given, not computed here; writeGexfFile passes the current local date.
    xml.writeAttribute(QStringLiteral("lastmodifieddate"), today);
    xml.writeTextElement(QStringLiteral("creator"), QStringLiteral("Tavirene"));
    xml.writeTextElement(QStringLiteral("description"), graph.description);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("graph"));
    xml.writeAttribute(QStringLiteral("defaultedgetype"), graph.directed ? QStringLiteral("directed") : QStringLiteral("undirected"));
    xml.writeAttribute(QStringLiteral("mode"), graph.dynamic ? QStringLiteral("dynamic") : QStringLiteral("static"));
    // Integer time format tells readers that spell bounds are period numbers.
    if (graph.dynamic)
        xml.writeAttribute(QStringLiteral("timeformat"), QStringLiteral("integer"));
    // Declarations come before the nodes and edges, whose attvalues refer to them by id.
    writeAttributes(xml, QStringLiteral("node"), graph.dynamic, graph.nodeAttributes);
    writeAttributes(xml, QStringLiteral("edge"), graph.dynamic, graph.edgeAttributes);

    xml.writeStartElement(QStringLiteral("nodes"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(graph.nodes.size()));
    for (const GexfNode &node : graph.nodes) {
        xml.writeStartElement(QStringLiteral("node"));
        xml.writeAttribute(QStringLiteral("id"), node.id);
        xml.writeAttribute(QStringLiteral("label"), node.label);
        writeValuesAndSpells(xml, graph.dynamic, node.values, node.spells);
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("edges"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(graph.edges.size()));
    for (std::size_t e = 0; e < graph.edges.size(); ++e) {
        const GexfEdge &edge = graph.edges[e];
        xml.writeStartElement(QStringLiteral("edge"));
        // Edge ids are their positions from 0, so they stay unique however often a source and
        // target repeat.
        xml.writeAttribute(QStringLiteral("id"), QString::number(e));
        xml.writeAttribute(QStringLiteral("source"), edge.source);
        xml.writeAttribute(QStringLiteral("target"), edge.target);
        // Fifteen significant digits avoid the default six-digit rounding, so a weight of
        // 0.123456789 is written whole.
        xml.writeAttribute(QStringLiteral("weight"), QString::number(edge.weight, 'g', 15));
        // An empty label is left out rather than written as an empty attribute.
        if (!edge.label.isEmpty())
            xml.writeAttribute(QStringLiteral("label"), edge.label);
        writeValuesAndSpells(xml, graph.dynamic, edge.values, edge.spells);
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeEndElement();   // graph
    xml.writeEndElement();   // gexf
    // Closes the document; graph and gexf are closed explicitly just above.
    xml.writeEndDocument();
    return bytes;
}

bool writeGexfFile(const QString &fileName, const GexfGraph &graph, QString *error)
{
    // The ISO date format gives yyyy-MM-dd, as gexfBytes expects.
    return writeFileAtomically(fileName, gexfBytes(graph, QDate::currentDate().toString(Qt::ISODate)), error);
}
