#pragma once
// A forward-only cursor over an XML document held in memory (tinyxml2): load from a file
// or from text, step through the nodes in document order (preorder), ask each for its
// name, depth, kind, attributes and text, or select nodes with a simple slash path.
// Names and values come out as wide strings converted from the document's UTF-8.
//
// Hostile input is expected (service replies): documents larger than kMaxDocumentBytes
// fail to load, nesting deeper than the parser's limit yields no element, and a path
// evaluation stops after a bounded amount of work.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLNode;
class XMLAttribute;
}  // namespace tinyxml2

namespace platform {
class IModuleResources;
}

namespace formats {

class XmlReader {
public:
    // Node kinds of NodeType().
    static constexpr int kDocument = 0;
    static constexpr int kElement = 1;
    static constexpr int kComment = 2;
    static constexpr int kUnknown = 3;
    static constexpr int kText = 4;
    static constexpr int kDeclaration = 5;
    static constexpr int kAttribute = 6;

    static constexpr std::size_t kMaxDocumentBytes = 8u << 20;
    // A path evaluation visits at most this many nodes (so it finds at most as many);
    // "//*//*//*" on a deep document would otherwise take time and memory that grow with
    // a power of its depth.
    static constexpr std::size_t kMaxPathSteps = 1u << 20;

    class TiSimpleXPath {
    public:
        explicit TiSimpleXPath(tinyxml2::XMLDocument* document);
        virtual ~TiSimpleXPath();

        // Appends the matches of a UTF-8 path to the match list.
        void Evaluate(const std::string& path);
        void Clear() { m_matches.clear(); }

        const std::vector<tinyxml2::XMLNode*>& Matches() const { return m_matches; }
        std::size_t& Index() { return m_index; }

    private:
        void Step(tinyxml2::XMLNode* node, const std::string& path, std::size_t pos,
                  bool descendant);

        tinyxml2::XMLDocument* m_document;
        std::vector<tinyxml2::XMLNode*> m_matches;
        std::size_t m_index = 0;
        std::size_t m_budget = 0;
    };

    // `resources` reads "res://module/name" documents from loaded modules; without it
    // such paths are not found.
    explicit XmlReader(platform::IModuleResources* resources = nullptr);
    virtual ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    virtual bool Load(const std::wstring& path);
    virtual bool LoadXml(const std::wstring& text);
    virtual bool Read();
    virtual int Depth();
    virtual bool MoveToAttribute(const std::wstring& name);
    virtual bool MoveToFirstAttribute();
    virtual bool MoveToNextAttribute();
    virtual bool SelectSingle(const std::wstring& path);
    virtual bool SelectFirst(const std::wstring& path);
    virtual bool SelectNext();
    virtual bool HasAttributes();
    virtual bool HasChildren();
    virtual int NodeType();
    virtual int SkipTo(int depth);
    virtual std::wstring ReadString();
    virtual const std::wstring& Name();
    virtual const std::wstring& Value();

    // The process-wide base directory against which bare file names are loaded.
    static std::wstring BaseDirectory();
    static void SetBaseDirectory(const std::wstring& directory);

private:
    bool ParseBytes(const std::string& bytes);
    void Reset();
    void StandOn(tinyxml2::XMLNode* node);
    void CountAttributes();

    platform::IModuleResources* m_resources;
    std::unique_ptr<tinyxml2::XMLDocument> m_document;
    tinyxml2::XMLNode* m_node = nullptr;
    const tinyxml2::XMLAttribute* m_attribute = nullptr;
    std::unique_ptr<TiSimpleXPath> m_xpath;
    int m_depth = -1;
    int m_attributeCount = 0;
    std::wstring m_name;
    std::wstring m_value;
};

}  // namespace formats
