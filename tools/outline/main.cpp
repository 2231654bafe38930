// kvadrik_outline <picture.svg> <polygon id> <header> <function> <out.cpp>
//
// Reads the <polygon id="..."> of a picture and writes a C++ table of its vertices, e.g.
//   kvadrik_outline hodiny_face.svg silhouette hodiny_outline.h kv::hodinyOutline hodiny_outline.cpp
// The polygon must be drawn untransformed in the picture's own pixels (a transform would move the
// art away from the table), with whole-pixel vertices inside the picture, in clockwise order on the
// screen as the window region expects.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdio>
#include <vector>

namespace {

// One polygon corner in whole pixels of the picture, as read from the points attribute.
struct Vertex {
    int x;
    int y;
};

// Prints the tool name, the file or value at fault and the reason to stderr, then returns exit
// status 1, so callers can end main with return fail(...).
int fail(const QString& where, const QString& why)
{
    std::fprintf(stderr, "kvadrik_outline: %s: %s\n", qPrintable(where), qPrintable(why));
    return 1;
}

// Accepts an unsigned whole number with an optional px unit and blanks around it. So " 64px "
// gives 64, while "64.5", "-3" or "50%" return false and leave value untouched.
bool pixelNumber(const QString& text, int& value)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]+)\\s*(px)?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    value = match.captured(1).toInt();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: kvadrik_outline <picture.svg> <polygon id> <header> <function> <out.cpp>\n");
        return 2;
    }
    const QString svgPath = args[1];
    const QString polygonId = args[2];
    const QString header = args[3];
    const QString function = args[4];
    const QString outPath = args[5];

    // A plain or namespace-qualified identifier: "kv::hodinyOutline" and "f" match, while "::f",
    // "kv::" and "a-b" do not. The name goes into the generated source as it stands.
    static const QRegularExpression qualifiedName(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*$"));
    if (!qualifiedName.match(function).hasMatch())
        return fail(function, QStringLiteral("not a C++ function name"));

    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(svgPath, QStringLiteral("cannot read the picture: %1").arg(file.errorString()));

    QXmlStreamReader xml(&file);
    int width = -1;
    int height = -1;
    QString points;
    bool found = false;
    // Counts the open elements, the current one included, that carry a transform; while it is
    // above zero, anything found lies under a transform.
    int transformedDepth = 0; // open elements that carry a transform
    // One flag per open element, popped at its end tag, so the count above drops by exactly what
    // each element added.
    std::vector<bool> openTransforms;
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto attributes = xml.attributes();
            const bool transformed = attributes.hasAttribute(QLatin1String("transform"));
            openTransforms.push_back(transformed);
            transformedDepth += transformed ? 1 : 0;
            // Only the first svg element sets the picture size, which the vertex bounds check
            // later relies on.
            if (xml.name() == QLatin1String("svg") && width < 0) {
                if (!pixelNumber(attributes.value(QLatin1String("width")).toString(), width)
                    || !pixelNumber(attributes.value(QLatin1String("height")).toString(), height))
                    return fail(svgPath, QStringLiteral("the <svg> element needs whole-pixel width and height"));
            }
            // Any element with the id is caught here, so a duplicate, or a non-polygon with that
            // id, is reported rather than skipped.
            if (attributes.value(QLatin1String("id")) == polygonId) {
                if (found)
                    return fail(svgPath, QStringLiteral("two elements have the id \"%1\"").arg(polygonId));
                if (xml.name() != QLatin1String("polygon"))
                    return fail(svgPath, QStringLiteral("the element \"%1\" is a <%2>, not a <polygon>")
                                             .arg(polygonId, xml.name()));
                // This element's own flag is already pushed, so a transform on the polygon itself
                // is refused as well as one on an enclosing group.
                if (transformedDepth > 0)
                    return fail(svgPath, QStringLiteral("the polygon \"%1\" or one of its groups has a transform; "
                                                        "the table needs it in the picture's own pixels")
                                             .arg(polygonId));
                points = attributes.value(QLatin1String("points")).toString();
                found = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Keeps an end tag with no recorded start from popping an empty stack.
            if (!openTransforms.empty()) {
                transformedDepth -= openTransforms.back() ? 1 : 0;
                openTransforms.pop_back();
            }
        }
    }
    if (xml.hasError())
        return fail(svgPath, QStringLiteral("not well-formed XML: %1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber()));
    if (!found)
        return fail(svgPath, QStringLiteral("no <polygon id=\"%1\"> in the picture").arg(polygonId));

    // points="x,y x,y ..." (commas and blanks both separate numbers in SVG).
    const QStringList numbers = points.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (numbers.size() % 2 != 0)
        return fail(svgPath, QStringLiteral("the polygon has an odd count of coordinates"));
    std::vector<Vertex> vertices;
    for (qsizetype i = 0; i < numbers.size(); i += 2) {
        bool okX = false;
        bool okY = false;
        const int x = numbers[i].toInt(&okX);
        const int y = numbers[i + 1].toInt(&okY);
        // toInt fails on decimals such as "10.5", which keeps every vertex on a whole pixel.
        if (!okX || !okY)
            return fail(svgPath, QStringLiteral("vertex %1 (%2, %3) is not a whole pixel").arg(i / 2).arg(numbers[i], numbers[i + 1]));
        // Valid positions run from 0 to width - 1 and from 0 to height - 1, so in a 64 x 64
        // picture a vertex at x = 64 is refused.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return fail(svgPath, QStringLiteral("vertex %1 (%2, %3) lies outside the %4 x %5 picture")
                                     .arg(i / 2).arg(x).arg(y).arg(width).arg(height));
        vertices.push_back({x, y});
    }
    if (vertices.size() < 3 || vertices.size() > 32767)
        return fail(svgPath, QStringLiteral("the polygon has %1 vertices").arg(vertices.size()));

    // Twice the signed area; positive means clockwise on a screen, where y grows downwards.
    long long area2 = 0;
    // Shoelace sum over consecutive vertices, wrapping the last back to the first, in 64 bits so
    // products of large coordinates cannot overflow. Take (0,0), (10,0), (0,10), which runs right
    // and then down-left on screen: the terms are 0, 100 and 0, giving 100, so it passes.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& a = vertices[i];
        const Vertex& b = vertices[(i + 1) % vertices.size()];
        area2 += static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
    }
    if (area2 <= 0)
        return fail(svgPath, QStringLiteral("the polygon runs anticlockwise on the screen; windows expect clockwise"));

    // Splits at the last "::". "kv::hodinyOutline" gives namespace "kv" and name "hodinyOutline",
    // "a::b::f" gives the nested namespace "a::b", and a bare "f" gives no namespace block.
    const int separator = function.lastIndexOf(QLatin1String("::"));
    const QString nameSpace = separator < 0 ? QString() : function.left(separator);
    const QString name = separator < 0 ? function : function.mid(separator + 2);

    QString text;
    text += QStringLiteral("// Generated by kvadrik_outline from %1 (polygon \"%2\"); edit the picture, not this file.\n")
                .arg(QFileInfo(svgPath).fileName(), polygonId);
    text += QStringLiteral("#include \"%1\"\n\n").arg(header);
    if (!nameSpace.isEmpty())
        text += QStringLiteral("namespace %1 {\n\n").arg(nameSpace);
    // The table sits in an unnamed namespace, so only the generated function reaches it. Eight
    // vertices go on each row, and the last row ends early when the count is not a multiple of
    // eight.
    text += QStringLiteral("namespace {\nconstexpr Vertex kVertices[%1] = {\n").arg(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (i % 8 == 0)
            text += QStringLiteral("   ");
        text += QStringLiteral(" {%1, %2},").arg(vertices[i].x).arg(vertices[i].y);
        if (i % 8 == 7 || i + 1 == vertices.size())
            text += QLatin1Char('\n');
    }
    text += QStringLiteral("};\n} // namespace\n\n");
    text += QStringLiteral("Outline %1()\n{\n    return Outline(kVertices);\n}\n").arg(name);
    if (!nameSpace.isEmpty())
        text += QStringLiteral("\n} // namespace %1\n").arg(nameSpace);

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed run
    // leaves any earlier table in place.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        return fail(outPath, QStringLiteral("cannot write the table"));
    return 0;
}
