/*
 * Converts a list of objects with string and number fields to and from a binary property list in
 * the keyed-archiver layout, reading with libplist and writing with PlistNode and binaryPlist.
 * Encoding builds the "$objects" table through ObjectTable, which hands out UIDs in append order
 * and stores each distinct class chain once, then wraps the table with "$version", "$archiver" and
 * "$top". Decoding checks the magic prefix and runs binaryPlistProblem first, then parses with
 * libplist and walks the tree with ArchiveReader. ArchiveReader resolves UIDs against the cached
 * "$objects" items and throws KeyedArchiveError naming the place of each fault.
 */
#include "foundation/KeyedArchive.hpp"

#include "foundation/BinaryPlistCheck.hpp"
#include "foundation/BinaryPlistWriter.hpp"
#include "foundation/Fatal.hpp"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace spinewise {
namespace {

// Written as "$version" and required to match exactly on decoding; the reader's error message
// repeats the same value.
constexpr std::uint64_t kArchiveVersion = 100000;
constexpr std::string_view kArchiverName = "NSKeyedArchiver";
// Only binary property lists are decoded; XML or any other input is refused by this prefix before
// any parsing.
constexpr std::string_view kBinaryMagic = "bplist00";

// Lets PlistPtr free the tree that plist_from_bin builds once decoding ends, including when
// ArchiveReader throws.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

/// Takes ownership of a string libplist allocated.
std::string adoptString(char* text) {
    // A null pointer becomes an empty string, and free runs either way (free of null does
    // nothing), so callers never free text passed here themselves.
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

std::string stringValue(plist_t node) {
    // Starts null so that a call that sets nothing still yields an empty string through
    // adoptString.
    char* text = nullptr;
    plist_get_string_val(node, &text);
    return adoptString(text);
}

/// Builds the "$objects" table: every entry appended gets the next UID.
class ObjectTable {
public:
    // UID 0 is taken by "$null", so real objects start at 1; the reader refuses a reference to 0
    // as $null.
    ObjectTable() { append(PlistNode::string("$null")); }

    // Returns the index the node got, which is its UID; for example, the first append after
    // construction returns 1.
    std::uint64_t append(PlistNode node) {
        objects_.push_back(std::move(node));
        return objects_.size() - 1;
    }
    // The reference is invalidated by the next append, so callers fill a slot only after every
    // append it needs is done.
    PlistNode& at(std::uint64_t uid) { return objects_[uid]; }

    // Class chains are compared as whole vectors: {"A", "NSObject"} and {"A"} get separate
    // descriptions, while a repeated equal chain reuses the first UID.
    std::uint64_t classDescription(const std::vector<std::string>& classes) {
        if (classes.empty()) fatalError("An archived object needs at least one class name");
        if (const auto found = classUids_.find(classes); found != classUids_.end()) return found->second;
        auto description = PlistNode::dictionary();
        // The most derived name doubles as "$classname", which the reader requires to equal the
        // first entry of "$classes".
        description.add("$classname", PlistNode::string(classes.front()));
        auto chain = PlistNode::array();
        for (const auto& name : classes) chain.append(PlistNode::string(name));
        description.add("$classes", std::move(chain));
        const auto uid = append(std::move(description));
        classUids_.emplace(classes, uid);
        return uid;
    }

    // Moves the entries out, so this is the last call made on a table.
    PlistNode release() { return PlistNode::array(std::move(objects_)); }

private:
    std::vector<PlistNode> objects_;
    // Keyed by the full class chain; std::map orders vectors by comparing them element by element.
    std::map<std::vector<std::string>, std::uint64_t> classUids_;
};

/// The items of an array node. libplist finds an item by index by walking the
/// list from its start, so long arrays are read with its iterator once.
std::vector<plist_t> arrayItems(plist_t array) {
    std::vector<plist_t> items;
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(array, &iterator);
    // The iterator is released with std::free on every exit path, including an exception from
    // push_back.
    const std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, iterator, &item);
        // A null item marks the end of the array; an empty array yields an empty vector.
        if (!item) return items;
        items.push_back(item);
    }
}

// The variant has only two alternatives, so anything that is not a string is a double; numbers are
// therefore always written as reals, never as integers.
PlistNode valueNode(const ArchivedValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return PlistNode::string(*text);
    return PlistNode::real(std::get<double>(value));
}

/// Reads the layout back, naming the place of every fault it finds.
class ArchiveReader {
public:
    explicit ArchiveReader(plist_t archive) : archive_(archive) {}

    std::vector<ArchivedObject> rootArray() {
        // Checks run from the outside in, so the first fault met is the one reported; for example,
        // a missing "$top" is reported before any problem inside it.
        requireType(archive_, PLIST_DICT, "the archive");
        const auto archiver = member(archive_, "$archiver", "the archive");
        if (plist_get_node_type(archiver) != PLIST_STRING || stringValue(archiver) != kArchiverName)
            fail("\"$archiver\" is not \"NSKeyedArchiver\"");
        const auto version = member(archive_, "$version", "the archive");
        // Only an unsigned integer node equal to kArchiveVersion passes; a real number with the
        // same value is refused.
        if (plist_get_node_type(version) != PLIST_UINT || plist_uint_val_compare(version, kArchiveVersion) != 0)
            fail("\"$version\" is not 100000");
        const auto objects = member(archive_, "$objects", "the archive");
        requireType(objects, PLIST_ARRAY, "\"$objects\"");
        // Cached so that referenced() finds any UID by index instead of walking libplist's list
        // each time.
        objects_ = arrayItems(objects);
        const auto top = member(archive_, "$top", "the archive");
        requireType(top, PLIST_DICT, "\"$top\"");

        // The root must be a UID reference into "$objects", not a dictionary stored in place.
        const auto root = referenced(member(top, "root", "\"$top\""), "\"$top\".\"root\"");
        const auto rootName = "the root object";
        requireType(root, PLIST_DICT, rootName);
        // classesOf throws on an empty chain, so front() always has an element; only the most
        // derived name is tested.
        const auto className = classesOf(root, rootName).front();
        if (className != "NSArray" && className != "NSMutableArray")
            fail(std::string(rootName) + " is a " + className + ", not an array");
        const auto elements = member(root, "NS.objects", rootName);
        requireType(elements, PLIST_ARRAY, "\"NS.objects\" of the root array");

        std::vector<ArchivedObject> result;
        const auto items = arrayItems(elements);
        for (std::size_t index = 0; index < items.size(); ++index) {
            // The index goes into every message; for example, a fourth element holding UID 0 gives
            // "root array element 3 is $null".
            const auto place = "root array element " + std::to_string(index);
            result.push_back(object(referenced(items[index], place), place));
        }
        return result;
    }

private:
    // Every fault leaves through here, so callers see a single exception type whose message names
    // the place.
    [[noreturn]] static void fail(const std::string& what) { throw KeyedArchiveError(what); }

    static void requireType(plist_t node, plist_type type, const std::string& what) {
        // Indexed by the numeric plist_type value; a type past the end of the table gets the
        // generic phrase instead.
        static constexpr std::string_view kNames[] = {"a boolean", "an integer",   "a real", "a string",
                                                      "an array",  "a dictionary", "a date", "data",
                                                      "a key",     "a UID",        "nothing"};
        if (plist_get_node_type(node) == type) return;
        const auto index = static_cast<std::size_t>(type);
        fail(what + " is not " + std::string(index < std::size(kNames) ? kNames[index] : "of the expected type"));
    }

    static plist_t member(plist_t dictionary, const char* key, const std::string& owner) {
        const auto node = plist_dict_get_item(dictionary, key);
        // A missing key throws with its owner named, e.g. `the archive has no "$top"`.
        if (!node) fail(owner + " has no \"" + key + "\"");
        return node;
    }

    /// The "$objects" entry a UID node points at.
    plist_t referenced(plist_t uidNode, const std::string& what) const {
        requireType(uidNode, PLIST_UID, what);
        std::uint64_t uid = 0;
        plist_get_uid_val(uidNode, &uid);
        // UID 0 and any UID at or past the size of "$objects" are refused, so the returned node
        // always lies inside the cached table.
        if (uid == 0) fail(what + " is $null");
        if (uid >= objects_.size())
            fail(what + " refers to object " + std::to_string(uid) + ", beyond the end of \"$objects\"");
        return objects_[uid];
    }

    // Follows the "$class" UID to the class description, checks the type of each node, and returns
    // the "$classes" names in their stored order.
    std::vector<std::string> classesOf(plist_t object, const std::string& what) const {
        const auto place = "the class of " + what;
        const auto description = referenced(member(object, "$class", what), place);
        requireType(description, PLIST_DICT, place);
        const auto className = member(description, "$classname", place);
        requireType(className, PLIST_STRING, "\"$classname\" of " + what);
        const auto chain = member(description, "$classes", place);
        requireType(chain, PLIST_ARRAY, "\"$classes\" of " + what);
        std::vector<std::string> classes;
        const auto names = arrayItems(chain);
        for (std::size_t index = 0; index < names.size(); ++index) {
            const auto name = names[index];
            requireType(name, PLIST_STRING, "\"$classes\" element " + std::to_string(index) + " of " + what);
            classes.push_back(stringValue(name));
        }
        // An empty chain also fails here, which lets rootArray and object() call front() without a
        // check of their own.
        if (classes.empty() || classes.front() != stringValue(className))
            fail("\"$classes\" of " + what + " does not start with its \"$classname\"");
        return classes;
    }

    // Every key except "$class" becomes a field; a UID value is followed into "$objects", while
    // any other value is read in place.
    ArchivedObject object(plist_t node, const std::string& what) const {
        requireType(node, PLIST_DICT, what);
        ArchivedObject result{.classes = classesOf(node, what), .fields = {}};
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        const std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
        for (;;) {
            char* rawKey = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &rawKey, &value);
            if (!value) {
                // rawKey is freed before returning, whatever it holds.
                std::free(rawKey);
                return result;
            }
            const auto key = adoptString(rawKey);
            if (key == "$class") continue;
            const auto place = "field \"" + key + "\" of " + what;
            // A UID field that points at a dictionary fails in fieldValue, since only strings and
            // numbers are accepted.
            result.fields.emplace(
                key, fieldValue(plist_get_node_type(value) == PLIST_UID ? referenced(value, place) : value, place));
        }
    }

    static ArchivedValue fieldValue(plist_t node, const std::string& what) {
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: return stringValue(node);
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_UINT: {
            // Binary property lists keep negative integers as 64-bit two's complement.
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            return static_cast<double>(static_cast<std::int64_t>(bits));
        }
        // Booleans, data, dates, arrays and dictionaries all end here.
        default: fail(what + " is neither a string nor a number");
        }
    }

    // Borrowed from the caller, which keeps the parsed tree alive while the reader runs; objects_
    // holds pointers into that tree.
    plist_t archive_;
    std::vector<plist_t> objects_;
};

}  // namespace

std::string encodeKeyedArchive(const std::vector<ArchivedObject>& rootArray) {
    ObjectTable table;
    // The root array takes UID 1 before any element so that "$top" can point at it, and its
    // dictionary is filled in at the end. For example, one object with one field gives $null 0,
    // array 1, object 2, value 3, its class 4 and the NSArray class 5.
    const auto rootUid = table.append(PlistNode::dictionary());
    auto elements = PlistNode::array();
    for (const auto& object : rootArray) {
        // Each object precedes its values in "$objects".
        const auto uid = table.append(PlistNode::dictionary());
        elements.append(PlistNode::uid(uid));
        auto dictionary = PlistNode::dictionary();
        for (const auto& [key, value] : object.fields)
            dictionary.add(key, PlistNode::uid(table.append(valueNode(value))));
        // The class description is appended after the object's values, so its UID follows them,
        // unless an earlier object already used the same chain.
        dictionary.add("$class", PlistNode::uid(table.classDescription(object.classes)));
        table.at(uid) = std::move(dictionary);
    }
    // Requested after the elements, so an element whose chain is exactly {"NSArray", "NSObject"}
    // shares this description.
    const auto arrayClass = table.classDescription({"NSArray", "NSObject"});
    auto& arrayObject = table.at(rootUid);
    arrayObject.add("NS.objects", std::move(elements));
    arrayObject.add("$class", PlistNode::uid(arrayClass));

    auto archive = PlistNode::dictionary();
    archive.add("$version", PlistNode::unsignedInteger(kArchiveVersion));
    archive.add("$archiver", PlistNode::string(std::string(kArchiverName)));
    auto top = PlistNode::dictionary();
    top.add("root", PlistNode::uid(rootUid));
    archive.add("$top", std::move(top));
    archive.add("$objects", table.release());
    return binaryPlist(archive);
}

std::vector<ArchivedObject> decodeKeyedArchive(std::string_view bytes) {
    // The prefix test runs first, so non-binary input gets its own message before the full
    // structure check.
    if (!bytes.starts_with(kBinaryMagic)) throw KeyedArchiveError("not a binary property list");
    if (const auto problem = binaryPlistProblem(bytes))
        throw KeyedArchiveError("damaged binary property list: " + *problem);
    plist_t parsed = nullptr;
    // A parse that yields no tree leaves `parsed` null, which is then reported as damage.
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    const PlistPtr archive(parsed);
    if (!archive) throw KeyedArchiveError("damaged binary property list");
    // The reader works on the owned tree, which stays alive until rootArray returns, so the cached
    // item pointers remain valid throughout.
    return ArchiveReader(archive.get()).rootArray();
}

}  // namespace spinewise
