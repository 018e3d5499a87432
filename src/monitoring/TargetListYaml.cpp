/*
 * Reads and writes the YAML form of a switch list through yaml-cpp. ParseTargetListYaml loads the
 * document, accepts only a mapping whose keys are "switches", and passes each item of that
 * sequence to AddSwitch. AddSwitch turns a scalar or an address/name mapping into a
 * TargetEntries::Add, or into a refusal at the item's line. All refusals go to the one
 * TargetEntries, so Finish reports every bad line together. TargetListYamlText writes records back
 * as that same mapping.
 */
#include "monitoring/TargetEntries.h"
#include "monitoring/TargetList.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "text/Utf8.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>

namespace nelumo {
namespace {

int LineOf(const YAML::Node& node) {
    return std::max(node.Mark().line, 0) + 1;
}

// A key of a mapping is a plain word; anything else is named by what it is.
std::string KeyText(const YAML::Node& key) {
    // A key that is not scalar reads as the empty string, which the callers then refuse as an
    // unknown key.
    return key.IsScalar() ? key.Scalar() : std::string();
}

void AddSwitch(TargetEntries& entries, const YAML::Node& item) {
    if (item.IsScalar()) {
        // A bare scalar is an address with no name.
        entries.Add(LineOf(item), item.Scalar(), {});
        return;
    }
    if (!item.IsMap()) {
        entries.Refuse(LineOf(item), "a switch is its address, or a mapping of address and name");
        return;
    }
    YAML::Node address;
    YAML::Node name;
    // When a key appears twice the later value wins, since each pair overwrites the node.
    for (const auto& pair : item) {
        const std::string key = KeyText(pair.first);
        if (key == "address") {
            address = pair.second;
        } else if (key == "name") {
            name = pair.second;
        } else {
            entries.Refuse(LineOf(pair.first), "unknown key " + text::QuotedExcerpt(key) +
                                                   " (a switch has an address and a name)");
            // Only the first unknown key of an item is reported, and the item is dropped whole.
            return;
        }
    }
    if (!address.IsDefined() || !address.IsScalar()) {
        entries.Refuse(LineOf(item), "a switch without an address");
        return;
    }
    // A missing or null name is allowed and becomes the empty name below.
    if (name.IsDefined() && !name.IsNull() && !name.IsScalar()) {
        entries.Refuse(LineOf(name), "a name is a text");
        return;
    }
    // The item's own line, not the address's, is the line given with any problem Add finds.
    entries.Add(LineOf(item), address.Scalar(), name.IsScalar() ? name.Scalar() : std::string());
}

} // namespace

TargetListRead ParseTargetListYaml(std::string_view text, const std::string& name) {
    TargetEntries entries(name);
    YAML::Node root;
    try {
        root = YAML::Load(std::string(text));
    } catch (const YAML::Exception& problem) {
        // The parser's own words, which name no text of the file.
        entries.Refuse(std::max(problem.mark.line, 0) + 1, "not YAML: " + problem.msg);
        return entries.Finish();
    }
    // An empty document is an empty list, taken without error.
    if (root.IsNull()) {
        return entries.Finish();
    }
    if (!root.IsMap()) {
        entries.Refuse(LineOf(root), "the list is a mapping with the key \"switches\"");
        return entries.Finish();
    }
    for (const auto& pair : root) {
        const std::string key = KeyText(pair.first);
        if (key != "switches") {
            entries.Refuse(LineOf(pair.first), "unknown key " + text::QuotedExcerpt(key));
            // The loop goes on, so every unknown key and the switches after it are still reported.
            continue;
        }
        const YAML::Node& switches = pair.second;
        // "switches:" with nothing after it is an empty list.
        if (switches.IsNull()) {
            continue;
        }
        if (!switches.IsSequence()) {
            entries.Refuse(LineOf(switches), "\"switches\" is a sequence");
            continue;
        }
        for (const YAML::Node& item : switches) {
            AddSwitch(entries, item);
        }
    }
    return entries.Finish();
}

std::string TargetListYamlText(const std::vector<SwitchRecord>& records) {
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "switches" << YAML::Value << YAML::BeginSeq;
    for (const SwitchRecord& record : records) {
        char address[kDottedTextSize];
        FormatIpText(record.ipAddress, address);
        const std::string name(FieldText(record.systemName));
        // A name from a switch may hold anything: only one that reads back the same is kept
        // (made valid UTF-8, a name of stray bytes would grow past what a record holds).
        if (name.empty() || text::HasControlByte(name) || text::ValidUtf8(name) != name) {
            out << std::string(address);
            continue;
        }
        out << YAML::BeginMap << YAML::Key << "address" << YAML::Value << std::string(address)
            << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << name << YAML::EndMap;
    }
    out << YAML::EndSeq << YAML::EndMap;
    // The emitter ends without a newline, so one is added.
    return std::string(out.c_str()) + "\n";
}

} // namespace nelumo
