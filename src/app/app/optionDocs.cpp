// What the table of options makes outside the parser: the help's option
// sections, the manual's OPTIONS section and the page's option data.
#include "app/optionTable.h"

#include <cstring>

namespace zentrimo {

namespace {

constexpr std::size_t kHelpColumn = 27;  // where the help's descriptions start

// One option of the help or the manual: its rows (more than one when options
// share a description, as --experiment, --run, --target and --dye do).
struct Entry {
    std::vector<const OptionRow*> rows;
};

// Groups the group's rows in table order into entries: a row with help text starts a new entry and
// a row without help joins the entry before it. The group's first row always starts an entry, even
// without help.
std::vector<Entry> entriesOf(OptionGroup group) {
    std::vector<Entry> entries;
    for (const OptionRow& row : optionTable()) {
        if (row.group != group) continue;
        if (row.help || entries.empty()) {
            entries.push_back({{&row}});
        } else {
            entries.back().rows.push_back(&row);
        }
    }
    return entries;
}

// The text with "@DEFAULT@" replaced by the option's default.
std::string withDefault(const OptionRow& row, std::string text) {
    // Only the first "@DEFAULT@" in the text is replaced, and only for a row that has a default.
    static const std::string mark = "@DEFAULT@";
    const std::size_t at = text.find(mark);
    if (at != std::string::npos && row.defaultValue) text.replace(at, mark.size(), row.defaultValue());
    return text;
}

// "  -o, --output FILE", "      --output-dir DIR".
std::string helpNames(const Entry& entry) {
    std::string names;
    for (const OptionRow* row : entry.rows) {
        if (names.empty()) {
            // An empty short name (first character NUL) gets six spaces, so the long name lines up
            // with one that follows "  -o, ".
            names = *row->shortName ? "  " + std::string(row->shortName) + ", " : "      ";
        } else {
            names += ", ";
        }
        names += row->longName;
        // Each row of a shared entry adds its own value name, as in "--experiment NAME, --run
        // NAME".
        if (takesValue(*row)) names += " " + std::string(row->valueName);
    }
    return names;
}

void appendHelpEntry(std::string& out, const Entry& entry) {
    const OptionRow& first = *entry.rows.front();
    std::string text = withDefault(first, first.help ? first.help : "");
    const std::string names = helpNames(entry);
    const std::string indent(kHelpColumn, ' ');
    // A description goes on its own line at column 27 when the names are wider than 27 characters
    // or the help text begins with a line end. That leading line end is dropped so no blank line
    // appears.
    if (names.size() > kHelpColumn || text.compare(0, 1, "\n") == 0) {
        out += names + "\n" + indent;
        if (text.compare(0, 1, "\n") == 0) text.erase(0, 1);
    } else {
        // Names of 19 characters, such as "  -o, --output FILE", get 8 spaces to reach column 27.
        out += names + std::string(kHelpColumn - names.size(), ' ');
    }
    // Every line end in the description is followed by the indent, so continuation lines also
    // start at column 27.
    for (const char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
    out += '\n';
}

// A name as roff writes it: every "-" a minus sign.
std::string roff(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// ".BI \-o " FILE" "\fR, \fP\-\-output " FILE", ".BR \-q ", " \-\-quiet".
std::string manualHeading(const Entry& entry) {
    std::vector<std::string> names;
    for (const OptionRow* row : entry.rows) {
        if (*row->shortName) names.push_back(row->shortName);
        names.push_back(row->longName);
    }
    // The first row's value name stands for every name in the heading.
    const std::string value = entry.rows.front()->valueName;
    if (value.empty()) {
        // A single name is all bold (.B). Several names use .BR, which alternates bold names with
        // roman ", " between them.
        std::string heading = names.size() == 1 ? ".B " + roff(names[0]) : ".BR " + roff(names[0]);
        for (std::size_t k = 1; k < names.size(); ++k) heading += " \", \" " + roff(names[k]);
        return heading;
    }
    std::string heading = ".BI " + roff(names[0]) + " \" " + value + "\"";
    // .BI alternates bold and italic. "\fR, \fP" prints the separating comma in roman before the
    // next bold name.
    for (std::size_t k = 1; k < names.size(); ++k) heading += " \"\\fR, \\fP" + roff(names[k]) + " \" " + value;
    return heading;
}

// A linear search over the manual texts, returning nullptr when no key matches. Keys are long
// names, or "<Title>" and "</Title>" for a group's intro and outro.
const char* manualText(const std::string& key) {
    for (std::size_t k = 0; k < kManualTextCount; ++k) {
        if (key == kManualTexts[k].key) return kManualTexts[k].text;
    }
    return nullptr;
}

// A JavaScript string.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Only double quotes and backslashes are escaped.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The help's description on one line of a Markdown table cell: its lines
// joined by one space; "|", "<" and ">" escaped, so that "<INPUT name>"
// shows as it is and not as a tag.
std::string tableCell(const std::string& text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        // Runs of spaces and line ends collapse into one space, written only before the next
        // visible character. Leading and trailing ones vanish, so "a\n  b " becomes "a b".
        if (c == '\n' || c == ' ') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        if (c == '|' || c == '<' || c == '>') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string readmeOptionTables() {
    std::string out;
    for (const OptionGroup group : kManualGroupOrder) {
        // A blank line separates groups but does not precede the first group.
        out += std::string(out.empty() ? "" : "\n") + "**" + groupText(group).manualTitle + "**\n\n";
        out += "| option | meaning |\n|---|---|\n";
        for (const Entry& entry : entriesOf(group)) {
            const OptionRow& first = *entry.rows.front();
            out += "| `" + tableCell(helpNames(entry)) + "` | " +
                   tableCell(withDefault(first, first.help ? first.help : "")) + " |\n";
        }
    }
    return out;
}

std::string helpOptionSections() {
    std::string out;
    for (const OptionGroup group : kHelpGroupOrder) {
        const GroupText& text = groupText(group);
        // Each section is its title line, its intro, one entry per option and its outro, in the
        // order of kHelpGroupOrder.
        out += std::string(text.helpTitle) + "\n" + text.helpIntro;
        for (const Entry& entry : entriesOf(group)) appendHelpEntry(out, entry);
        out += std::string(text.helpOutro) + "\n";
    }
    return out;
}

std::string manualOptionSection() {
    std::string out = ".SH OPTIONS\n";
    for (const OptionGroup group : kManualGroupOrder) {
        const std::string title = groupText(group).manualTitle;
        out += ".SS " + title + "\n";
        // A group's intro is looked up under its title in angle brackets; a group without one gets
        // none.
        if (const char* intro = manualText("<" + title + ">")) out += intro;
        for (const Entry& entry : entriesOf(group)) {
            const char* text = manualText(entry.rows.front()->longName);
            // A missing text shows in the check against the committed page.
            out += ".TP\n" + manualHeading(entry) + "\n" + (text ? text : "(no text in app/manualText.cpp)\n");
        }
        if (const char* outro = manualText("</" + title + ">")) out += outro;
    }
    return out;
}

std::string pageOptionData() {
    std::string defaults;
    std::string choices;
    std::string quantification;
    for (const OptionRow& row : optionTable()) {
        // Skips the two leading characters of the long name, so "--output-dir" becomes
        // "output-dir" as the key.
        const std::string name = row.longName + 2;
        if (row.defaultValue) {
            defaults += (defaults.empty() ? "\n    " : ",\n    ") + quoted(name) + ": " + quoted(row.defaultValue());
        }
        // Rows that choose the result format are left out here; the formats are listed from
        // kResultFormats instead.
        if (!row.choices.empty() && !std::holds_alternative<Value<ResultFormat>>(row.target)) {
            std::string list;
            for (std::size_t k = 0; k < row.choices.size(); ++k) {
                const Choice& c = row.choices[k];
                // The default is the page's empty value: the option is not passed.
                const std::string value = k == 0 ? "" : c.word;
                list += (k == 0 ? "" : ", ") + std::string("[") + quoted(value) + ", " +
                        quoted(c.pageLabel ? c.pageLabel : c.word) + "]";
            }
            choices += (choices.empty() ? "\n    " : ",\n    ") + quoted(name) + ": [" + list + "]";
        }
        if (row.group == OptionGroup::quantification) {
            // The quantification list keeps the full long name, dashes included, unlike the keys
            // of defaults and choices.
            quantification += (quantification.empty() ? "" : ", ") + quoted(row.longName);
        }
    }
    std::string formats;
    for (const FormatRow& f : kResultFormats) {
        formats += std::string(formats.empty() ? "\n    " : ",\n    ") + "{ \"name\": " + quoted(f.name) +
                   ", \"suffix\": " + quoted(f.suffix) + ", \"description\": " + quoted(f.description) + " }";
    }
    return "// The program's options as the page offers them, made from its table of\n"
           "// options (app/optionTable.cpp); not to be edited: `zentrimo_docs write .`\n"
           "// in the source folder writes it anew (see app/optionDocsMain.cpp).\n"
           "\"use strict\";\n"
           "const zentrimoOptions = {\n"
           "  // The form's numbers, as the command line takes them by default.\n"
           "  \"defaults\": {" +
           defaults +
           "\n  },\n"
           "  // Each choice's value and label, the default first (its value empty:\n"
           "  // the option is not passed).\n"
           "  \"choices\": {" +
           choices +
           "\n  },\n"
           "  // Any of these options asks for relative quantities.\n"
           "  \"quantification\": [" +
           quantification +
           "],\n"
           "  // The result formats, with the suffix of a result named after its input.\n"
           "  \"formats\": [" +
           formats +
           "\n  ],\n"
           "};\n";
}

}  // namespace zentrimo
