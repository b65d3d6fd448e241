/*
 * Answers the accessibility interface from nodes the test builds: elements are SimAXNode handles,
 * and attribute lookups read those nodes' maps. Each read and write appends the attribute's name
 * to reads or writes, so the test can check them.
 */
#include "SimAccessibility.h"

namespace {

SimAXNode* asNode(const AXElement& element) {
    // Handles not made here cast to null, which every caller treats as an element with nothing to
    // offer.
    return const_cast<SimAXNode*>(dynamic_cast<const SimAXNode*>(element.get()));
}

}  // namespace

// The system-wide node is made once, so systemWideElement hands out the same node every time.
SimAccessibility::SimAccessibility() : m_systemWide(node()) {}

bool SimAccessibility::isProcessTrustedWithPrompt() {
    // A prompt is counted only while the process is untrusted.
    if (!trusted) {
        ++promptCount;
    }
    return trusted;
}

std::shared_ptr<SimAXNode> SimAccessibility::application(qint64 pid) {
    // operator[] inserts a null pointer for a new pid, which is then filled, so later calls for
    // that pid share one node.
    auto& entry = m_applications[pid];
    if (!entry) {
        entry = node();
    }
    return entry;
}

std::shared_ptr<SimAXNode> SimAccessibility::node() {
    return std::make_shared<SimAXNode>();
}

AXElement SimAccessibility::applicationElement(qint64 pid) {
    return application(pid);
}

void SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
    if (auto* node = asNode(element)) {
        node->messagingTimeout = seconds;
    }
}

std::optional<AXValue> SimAccessibility::copyAttribute(const AXElement& element,
                                                       const QString& attribute) {
    // The read is recorded before the lookup, so reads of missing attributes and of unknown
    // elements appear too.
    reads.append(attribute);
    auto* node = asNode(element);
    if (!node || !node->attributes.contains(attribute)) {
        return std::nullopt;
    }
    return node->attributes.value(attribute);
}

std::optional<AXValue> SimAccessibility::copyParameterizedAttribute(const AXElement& element,
                                                                    const QString& attribute,
                                                                    const AXValue& parameter) {
    reads.append(attribute);
    auto* node = asNode(element);
    if (!node || !node->parameterized.contains(attribute)) {
        return std::nullopt;
    }
    // The test's function computes the answer from the parameter and may itself return none.
    return node->parameterized.value(attribute)(parameter);
}

bool SimAccessibility::isAttributeSettable(const AXElement& element, const QString& attribute) {
    auto* node = asNode(element);
    return node && node->settable.contains(attribute);
}

bool SimAccessibility::setAttribute(const AXElement& element, const QString& attribute,
                                    const AXValue& value) {
    // Any attribute is written onto a node whatever settable holds; only isAttributeSettable
    // consults that set.
    writes.append(attribute);
    auto* node = asNode(element);
    if (!node) {
        return false;
    }
    node->set(attribute, value);
    return true;
}
