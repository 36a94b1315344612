/*
 * Loads XML from a file, a module resource or wide text into one owned tinyxml2 document, then
 * exposes it through a cursor. A load that reaches the parser, or clears the document, ends in
 * Reset, which puts the cursor before the first element and builds a fresh path selector. Read
 * walks the nodes in preorder with FirstChild, NextSibling and Parent, keeping m_depth in step,
 * and CountAttributes refreshes the count that gates the attribute moves. The Select methods fill
 * the selector's match list, and StandOn moves the cursor onto a match. A successful load by full
 * path sets the process-wide base directory that bare names are later joined to.
 */
#include "formats/XmlReader.h"

#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ModuleResources.h"
#include "platform/Text.h"

namespace formats {

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLNode;

// Each character of a path is at most one level of recursion; keep that far from the
// stack's end.
constexpr std::size_t kMaxPathLength = 1024;

std::wstring base_directory;  // shared by all readers, as the callers expect

std::wstring Wide(const char* utf8) { return utf8 ? platform::FromUtf8(utf8) : std::wstring(); }

int KindOf(const XMLNode* node) {
    if (!node) return XmlReader::kUnknown;
    if (node->ToDocument()) return XmlReader::kDocument;
    if (node->ToElement()) return XmlReader::kElement;
    if (node->ToComment()) return XmlReader::kComment;
    if (node->ToText()) return XmlReader::kText;
    if (node->ToDeclaration()) return XmlReader::kDeclaration;
    return XmlReader::kUnknown;
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        wchar_t a = text[i], b = prefix[i];
        if (a >= L'A' && a <= L'Z') a = a - L'A' + L'a';
        if (a != b) return false;
    }
    return true;
}

// The size is checked before any byte is read, so a file above kMaxDocumentBytes, or one whose
// size cannot be found, is refused unopened. Reaching end of file is not a failure; only a bad
// stream is.
bool ReadFileBytes(const std::wstring& path, std::string* bytes) {
    std::error_code error;
    std::filesystem::path fsPath(path);
    auto size = std::filesystem::file_size(fsPath, error);
    if (error || size > XmlReader::kMaxDocumentBytes) return false;
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

// --- Path selection ------------------------------------------------------------------

XmlReader::TiSimpleXPath::TiSimpleXPath(XMLDocument* document) : m_document(document) {}

XmlReader::TiSimpleXPath::~TiSimpleXPath() = default;

// The step budget is refilled on each call. Evaluation starts at the document node, so a path not
// beginning with '/' is compared against the document, which no name matches; an empty path
// matches the document itself.
void XmlReader::TiSimpleXPath::Evaluate(const std::string& path) {
    if (!m_document || path.size() > kMaxPathLength) return;
    m_budget = kMaxPathSteps;
    Step(m_document, path, 0, false);
}

// Matches the path from `pos` against `node` and its following siblings; at the path's end the
// node itself is recorded. A '/' moves to the first child, and '//' also sets `descendant` so the
// segment is retried inside every subtree. A segment is a name up to the next '/', or a lone '*'
// for any node. For "/root/item": '/' reaches the document's first child, "root" picks matching
// siblings, '/' enters root, "item" picks siblings, and position 10 is the end. Every call spends
// one step, matched or not.
void XmlReader::TiSimpleXPath::Step(XMLNode* node, const std::string& path, std::size_t pos,
                                    bool descendant) {
    if (!node || m_budget == 0) return;
    --m_budget;
    if (pos == path.size()) {
        m_matches.push_back(node);
        return;
    }
    if (path[pos] == '/') {
        XMLNode* child = node->FirstChild();
        if (!child) return;
        if (pos + 1 < path.size() && path[pos + 1] == '/') {
            Step(child, path, pos + 2, true);
        } else {
            Step(child, path, pos + 1, descendant);
        }
        return;
    }
    std::size_t next;
    std::string name;
    if (path[pos] == '*') {
        next = pos + 1;
    } else {
        next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        name = path.substr(pos, next - pos);
    }
    for (XMLNode* sibling = node; sibling && m_budget; sibling = sibling->NextSibling()) {
        // Value is an element's name but the content of a text or comment node, so a segment can
        // match those too; the document is never matched by name.
        const char* value = sibling->ToDocument() ? nullptr : sibling->Value();
        if (name.empty() || (value && name == value)) Step(sibling, path, next, false);
    }
    if (!descendant) return;
    // Subtrees are searched only after every sibling at this level, so for "//a" the matches of
    // one level come before those nested in them, not in document order.
    for (XMLNode* sibling = node; sibling && m_budget; sibling = sibling->NextSibling()) {
        if (sibling->FirstChild()) Step(sibling->FirstChild(), path, pos, true);
    }
}

// --- Reader ------------------------------------------------------------------------------

XmlReader::XmlReader(platform::IModuleResources* resources)
    // Text runs are condensed (leading and trailing blanks dropped, inner runs made one
    // space), as the service replies and theme files have always been read.
    : m_resources(resources),
      m_document(std::make_unique<XMLDocument>(true, tinyxml2::COLLAPSE_WHITESPACE)) {}

XmlReader::~XmlReader() = default;

std::wstring XmlReader::BaseDirectory() { return base_directory; }

// Load joins bare names to this text directly, so a directory set here needs its trailing
// separator.
void XmlReader::SetBaseDirectory(const std::wstring& directory) { base_directory = directory; }

void XmlReader::Reset() {
    // A loaded document is walked from its start, also by a reader that walked another.
    m_depth = -1;
    m_attributeCount = 0;
    m_node = nullptr;
    m_attribute = nullptr;
    // The old selector's matches point into content that Clear or Parse has just freed, so a
    // selector with no matches and index 0 replaces it.
    m_xpath = std::make_unique<TiSimpleXPath>(m_document.get());
}

bool XmlReader::ParseBytes(const std::string& bytes) {
    m_document->Clear();
    if (bytes.size() > kMaxDocumentBytes) return false;
    // A document starts with markup after an optional byte-order mark and blanks; text
    // in front of it makes the whole document unreadable, not a text node to step over.
    std::size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    start = bytes.find_first_not_of(" \t\r\n", start);
    if (start == std::string::npos || bytes[start] != '<') return false;
    // Parsing past the element depth limit or a syntax error leaves the document empty.
    return m_document->Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS;
}

// Leading blanks are trimmed before conversion. The parse result is not returned: non-blank text
// within the size limit gives true, and text that does not parse leaves an empty document whose
// first Read returns false.
bool XmlReader::LoadXml(const std::wstring& text) {
    std::size_t start = text.find_first_not_of(L" \t\r\n");
    if (start == std::wstring::npos) return false;
    std::string utf8 = platform::ToUtf8(text.substr(start));
    if (utf8.empty() || !m_document) return false;
    if (utf8.size() > kMaxDocumentBytes) {
        m_document->Clear();
        Reset();
        return false;
    }
    ParseBytes(utf8);
    Reset();
    return true;
}

bool XmlReader::Load(const std::wstring& pathIn) {
    std::wstring path = pathIn;
    bool relative = false;
    if (path.find_first_of(L"\\/") == std::wstring::npos) {
        path = base_directory + path;
        relative = true;
    } else if (path.compare(0, 2, L"./") == 0) {
        path.erase(0, 2);
        relative = true;
    }
    if (!m_document) return false;

    bool loaded = false;
    if (StartsWithNoCase(path, L"res://")) {
        std::size_t slash = path.find(L'/', 6);
        std::vector<uint8_t> resource;
        if (slash != std::wstring::npos && m_resources &&
            m_resources->Read(path.substr(6, slash - 6), path.substr(slash + 1),
                              platform::kResourceTypeHtml, &resource)) {
            loaded = ParseBytes(std::string(resource.begin(), resource.end()));
        } else {
            m_document->Clear();
        }
    } else {
        std::string bytes;
        if (ReadFileBytes(path, &bytes)) {
            loaded = ParseBytes(bytes);
        } else {
            m_document->Clear();
        }
    }
    Reset();
    if (loaded && !relative) {
        std::size_t last = pathIn.find_last_of(L"\\/");
        base_directory = pathIn.substr(0, last + 1);
    }
    return loaded;
}

void XmlReader::CountAttributes() {
    m_attributeCount = 0;
    const tinyxml2::XMLElement* element = m_node ? m_node->ToElement() : nullptr;
    if (!element) return;
    for (const XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        ++m_attributeCount;
    }
}

// The first Read after a reset goes to the document's first element child at depth 0, skipping a
// declaration or comments before it. Later reads take the first child, else the next sibling, else
// climb until an ancestor has one; climbing onto the document gives depth -1 and ends the walk.
// Each Read drops the attribute position.
bool XmlReader::Read() {
    m_attributeCount = 0;
    m_attribute = nullptr;
    if (!m_document) return false;
    if (m_depth < 0) {
        m_node = m_document->FirstChildElement();
        if (!m_node) return false;
        m_depth = 0;
    } else if (!m_node) {
        return false;
    } else if (m_node->FirstChild()) {
        m_node = m_node->FirstChild();
        ++m_depth;
    } else {
        while (!m_node->NextSibling()) {
            m_node = m_node->Parent();
            --m_depth;
            if (m_depth < 0 || !m_node) {
                // The next Read starts the walk again, as a fresh reader would.
                m_depth = -1;
                m_node = nullptr;
                return false;
            }
        }
        m_node = m_node->NextSibling();
    }
    CountAttributes();
    return true;
}

int XmlReader::Depth() { return m_depth; }

bool XmlReader::MoveToAttribute(const std::wstring& name) {
    if (m_attributeCount == 0 || !m_node || !m_node->ToElement()) return false;
    std::string wanted = platform::ToUtf8(name);
    for (const XMLAttribute* a = m_node->ToElement()->FirstAttribute(); a; a = a->Next()) {
        if (wanted == a->Name()) {
            m_attribute = a;
            return true;
        }
    }
    return false;
}

bool XmlReader::MoveToFirstAttribute() {
    if (m_attributeCount == 0 || !m_node || !m_node->ToElement()) return false;
    m_attribute = m_node->ToElement()->FirstAttribute();
    return m_attribute != nullptr;
}

// Moving past the last attribute sets the position to null, which puts Name, Value and NodeType
// back on the element.
bool XmlReader::MoveToNextAttribute() {
    if (m_attributeCount == 0 || !m_attribute) return false;
    m_attribute = m_attribute->Next();
    return m_attribute != nullptr;
}

// Depth is the ancestor count minus one, matching Read: in <a><b/></a> node b has a and the
// document above it, so 2 - 1 gives 1. The document itself gives -1, so the next Read starts over.
void XmlReader::StandOn(XMLNode* node) {
    m_node = node;
    m_attribute = nullptr;
    int ancestors = 0;
    for (XMLNode* p = node->Parent(); p; p = p->Parent()) ++ancestors;
    m_depth = ancestors - 1;
    CountAttributes();
}

// The index is zeroed before the check so a failed selection leaves SelectNext nothing; on success
// it is 1, the first match being taken. A failure leaves the cursor where it was.
bool XmlReader::SelectFirst(const std::wstring& path) {
    if (!m_document || !m_xpath) return false;
    m_xpath->Clear();
    m_xpath->Evaluate(platform::ToUtf8(path));
    m_xpath->Index() = 0;
    if (m_xpath->Matches().empty()) return false;
    StandOn(m_xpath->Matches().front());
    m_xpath->Index() = 1;
    return true;
}

bool XmlReader::SelectNext() {
    if (!m_document || !m_xpath) return false;
    std::size_t& index = m_xpath->Index();
    if (index >= m_xpath->Matches().size()) return false;
    StandOn(m_xpath->Matches()[index]);
    ++index;
    return true;
}

bool XmlReader::SelectSingle(const std::wstring& path) {
    if (!m_document || !m_xpath) return false;
    m_xpath->Clear();
    m_xpath->Evaluate(platform::ToUtf8(path));
    std::size_t index = m_xpath->Index();
    bool found = index < m_xpath->Matches().size();
    if (found) StandOn(m_xpath->Matches()[index]);
    m_xpath->Clear();
    return found;
}

bool XmlReader::HasAttributes() { return m_attributeCount > 0; }

bool XmlReader::HasChildren() { return m_node && m_node->FirstChild(); }

int XmlReader::NodeType() {
    if (m_attribute) return kAttribute;
    return KindOf(m_node);
}

// Returns the depth reached, or -1 once the walk has ended. From an element at depth 1, SkipTo(1)
// reads through its subtree and stops on its next sibling or a shallower node.
int XmlReader::SkipTo(int depth) {
    // Stops at the end of the document too: a walk that has run out cannot get shallower.
    while (Read() && m_depth > depth) {
    }
    return m_depth;
}

// For <v>12</v><w/> with the cursor on v at depth 1: Read reaches the text at depth 2, "12" is
// kept, and SkipTo(1) leaves the cursor on w. An element without children yields empty text, and
// the cursor has already moved past it.
std::wstring XmlReader::ReadString() {
    int depth = m_depth;
    std::wstring text;
    if (!Read()) return text;
    if (m_depth > depth) {
        if (m_node && m_node->ToText()) text = Wide(m_node->Value());
        SkipTo(depth);
    }
    return text;
}

const std::wstring& XmlReader::Name() {
    if (m_attribute) {
        m_name = Wide(m_attribute->Name());
    } else if (m_node && m_node->ToElement()) {
        m_name = Wide(m_node->Value());
    } else {
        m_name.clear();
    }
    return m_name;
}

// An element's value is its first child only when that child is text: <v><!--c-->12</v> gives
// empty. The reference is overwritten by the next call.
const std::wstring& XmlReader::Value() {
    m_value.clear();
    if (m_attribute) {
        m_value = Wide(m_attribute->Value());
    } else if (m_node && m_node->ToElement()) {
        const XMLNode* child = m_node->FirstChild();
        if (child && child->ToText()) m_value = Wide(child->Value());
    } else if (m_node && m_node->ToText()) {
        m_value = Wide(m_node->Value());
    }
    return m_value;
}

}  // namespace formats
