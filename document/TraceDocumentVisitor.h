#pragma once

class Sorfile;
class Tzkfile;

// Code that treats the two kinds of trace document differently implements this and hands itself
// to TraceDocument::accept, which calls the function of the document's own kind.
class TraceDocumentVisitor
{
public:
    virtual ~TraceDocumentVisitor() = default;
    virtual void visit(const Sorfile &document) = 0;
    virtual void visit(const Tzkfile &document) = 0;
};
