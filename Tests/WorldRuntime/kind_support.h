// Reading a node kind's whole record (common, advanced, then the kind's own) written by the
// world-script writer, for the tests of the node kinds.
#pragma once
#include <vector>

#include "frRuntime/CFWorldNodeSpline.h"
#include "node_support.h"

namespace worldtest {

class KindTest : public NodeTest {
 protected:
  /// Parses the common and advanced records and the kind's data into the node; the record must end
  /// where the data does unless the load failed.
  void ParseKind(CFWorldNode* node, const qftools::WorldScript& kindData, bool binary,
                 const qftools::NodeRecordDesc& record = {}) {
    qftools::WorldScript s;
    qftools::WriteNodeRecord(s, record);
    qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
    s.Append(kindData);
    s.Word("next");
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
    if (world->parseStatus == EFPARSESTATUS_FAILED) return;
    char token[32];
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
  }
  /// A spline node of straight segments through the points, read from its record and fixed up.
  CFWorldNodeSpline* StraightSpline(const char* name, const std::vector<std::vector<float>>& points) {
    qftools::WorldScript data;
    qftools::WriteSplineRecord(data, qftools::WsStraightSpline(points, 1.0f));
    CFWorldNodeSpline* spline = Add(new ("File", 0, 0x1001) CFWorldNodeSpline(), name);
    ParseKind(spline, data, false);
    spline->PostLoadFixup(world, 0);
    return spline;
  }
};

}  // namespace worldtest
