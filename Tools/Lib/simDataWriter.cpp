// The simulation-data writer.
#include "simDataWriter.h"

#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "packageWriter.h"
#include "toolImage.h"

namespace qftools {

// Gives a float's bit pattern as a 32-bit word: 1.0f becomes 0x3F800000. Parameter lists mix
// integers and floats in one array of words, so a float has to pass through here, while an integer
// is stored directly.
uint32_t W(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

namespace {

// The array must hold at least n floats; four-number vectors are written whole, including a fourth
// number that the source text never sets.
void PutFloats(ImageWriter& w, const float* f, int n) {
  for (int i = 0; i < n; i++) w.Put32(W(f[i]));
}

}  // namespace

// Writes the head, then the geometries, bodies, joints and controllers, each as one run of equal
// records. The head's counts come from the vectors, and each array's offset is patched in when its
// first record is about to be written.
std::vector<uint8_t> BuildSimulationData(const SimData& d) {
  ImageWriter w;
  const std::vector<uint8_t> info = ResourceImage(0, {}, 0, d.crc);
  w.PutBytes(info.data(), info.size());
  w.Put32((uint32_t)d.type);
  w.Put32((uint32_t)d.flags);
  w.PutZeros(8);
  w.Put32((uint32_t)d.geometries.size());
  w.Put32((uint32_t)d.bodies.size());
  w.Put32((uint32_t)d.joints.size());
  w.Put32((uint32_t)d.controllers.size());
  // An empty array skips its block below, so its offset stays 0.
  w.PutZeros(16);  // the array offsets, set as the arrays are written

  if (!d.geometries.empty()) {
    const size_t base = w.Size();
    w.Set32(simd::kGeom, (uint32_t)base);
    for (const SimGeometry& g : d.geometries) {
      w.Put32((uint32_t)g.type);
      w.Put32(W(g.mass));
      w.Put32((uint32_t)g.flags);
      // An index into the geometries; -1 for no next one is stored as 0xFFFFFFFF.
      w.Put32((uint32_t)g.nextComposite);
      PutFloats(w, g.offset, 4);
      for (uint32_t word : g.data) w.Put32(word);
    }
    // Triangle lists after the records; each list word is relative to its own record.
    for (size_t i = 0; i < d.geometries.size(); i++) {
      const SimGeometry& g = d.geometries[i];
      // The records are found again by arithmetic, so the loop above must write exactly kGeomSize
      // bytes for each one. The triangles wait for this second pass because writing them in
      // between would break that spacing.
      const size_t record = base + i * simd::kGeomSize;
      // Replaces the word that the geometry's own data put at this place.
      if (g.type == 4) w.Set32(record + simd::kGeomList, g.listAt);  // a bounded plane
      // Other types, and a list without triangles, keep the words already written from their data.
      if (g.type != 21 || g.triangles.empty()) continue;             // a triangle list
      w.Set32(record + simd::kGeomNoof, (uint32_t)g.triangles.size());
      // Taken before the triangles are appended, so it points at the first of them: a record at
      // 1000 with its triangles at 1400 stores 400.
      w.Set32(record + simd::kGeomList, (uint32_t)(w.Size() - record));
      // A triangle is 16 floats, 64 bytes.
      for (const auto& t : g.triangles) PutFloats(w, t.data(), 16);
    }
  }
  if (!d.bodies.empty()) {
    w.Set32(simd::kBody, (uint32_t)w.Size());
    for (const SimBody& b : d.bodies) {
      PutFloats(w, b.position, 4);
      PutFloats(w, b.orientation, 4);
      w.Put32((uint32_t)b.geometry);
      w.Put32(b.childCrc);
      w.Put32(b.parentCrc);
      w.Put32((uint32_t)b.material);
      w.Put32(b.crc);
      w.Put32((uint32_t)b.flags);
      w.PutBytes(b.exclude, 6);
      // Fills the six exclude bytes up to eight, so that the floats after them stay on a word
      // boundary.
      w.Put16(0);
      PutFloats(w, b.cogOffset, 4);
      w.Put32((uint32_t)b.wheelChassisBody);
      // Rounds the body record up to 96 bytes.
      w.PutZeros(12);
    }
  }
  if (!d.joints.empty()) {
    w.Set32(simd::kJoint, (uint32_t)w.Size());
    for (const SimJoint& j : d.joints) {
      w.Put32((uint32_t)j.type);
      w.Put32((uint32_t)j.body1);
      w.Put32((uint32_t)j.body2);
      w.Put32((uint32_t)j.jointDepth);
      PutFloats(w, j.offset1, 4);
      PutFloats(w, j.offset2, 4);
      PutFloats(w, j.majorAxis, 4);
      w.Put32(j.crc);
      w.Put32((uint32_t)j.flags);
      w.Put32(W(j.maxForce));
      // Completes a group of four words, so that the parameters begin 80 bytes into the joint.
      w.Put32(0);
      for (uint32_t word : j.parms) w.Put32(word);
    }
  }
  if (!d.controllers.empty()) {
    w.Set32(simd::kController, (uint32_t)w.Size());
    for (const SimController& c : d.controllers) {
      w.Put32((uint32_t)c.type);
      w.Put32((uint32_t)c.body);
      w.Put32(c.crc);
      // Likewise puts the parameters 16 bytes into the controller.
      w.Put32(0);
      for (uint32_t word : c.parms) w.Put32(word);
    }
  }
  return w.Bytes();
}

// Builds a small vehicle by hand that covers several geometry, joint and controller types. The
// records refer to each other by position, so inserting or reordering one means changing the
// numbers that point past it.
SimData SampleVehicleData() {
  SimData d;
  d.type = 0;
  d.flags = 0x2;
  d.crc = StringCRC("vehicle");
  auto sphere = [](float r, float mass, int next, int flags) {
    SimGeometry g;
    g.type = 14;
    g.mass = mass;
    g.flags = flags;
    g.nextComposite = next;
    // The words are raw, so 1.0 and the radius go in as bit patterns.
    g.data[3] = W(1.0f);
    g.data[4] = W(r);
    return g;
  };
  // The first sphere names geometry 1 as its next, and that one ends the chain with -1. The second
  // sits 1 unit along x from the first.
  d.geometries.push_back(sphere(0.5f, 2.0f, 1, 0x1));
  d.geometries.push_back(sphere(0.5f, 2.0f, -1, 0x1));
  d.geometries.back().offset[0] = 1.0f;
  SimGeometry plane;
  plane.type = 4;
  plane.mass = 0.0f;
  plane.data[0] = 2;  // two triangles, its own
  d.geometries.push_back(plane);
  SimGeometry list;
  list.type = 21;
  list.mass = 3.0f;
  list.flags = 0x4;
  // Each triangle is three corners with a fourth number of 1, then 0, 1, 0, 0: the y axis, along
  // which all the corners are at 0. The second triangle has the same corners with the last two
  // swapped, so it is wound the other way.
  list.triangles.push_back({0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0});
  list.triangles.push_back({0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  d.geometries.push_back(list);
  d.geometries.push_back(sphere(0.3f, 1.0f, -1, 0));

  SimBody bounding, root, chassis, wheel, flat;
  bounding.geometry = 0;
  bounding.crc = StringCRC("bounds");
  root.geometry = -1;  // the root record makes no body
  // Shares geometry 0 with the bounding record; a geometry may serve more than one body.
  chassis.geometry = 0;
  chassis.crc = StringCRC("chassis");
  chassis.position[1] = 1.0f;
  chassis.childCrc = StringCRC("body");
  chassis.exclude[1] = 1;
  chassis.exclude[5] = 1;
  // Geometry 4 is the last sphere pushed above, of radius 0.3.
  wheel.geometry = 4;
  wheel.crc = StringCRC("wheel");
  wheel.position[0] = 1.5f;
  wheel.wheelChassisBody = 1;  // less one for the bounding record: the chassis
  wheel.flags = 0x6;
  flat.geometry = 2;
  flat.crc = StringCRC("flat");
  flat.flags = 0x1;
  flat.material = 3;
  // This order sets the record numbers: bounding 0, root 1, chassis 2, wheel 3, flat 4. The joints
  // below name their bodies by these.
  d.bodies = {bounding, root, chassis, wheel, flat};

  // The first joint keeps its defaults and takes entry 0, so the axle is joint 1 and the hanging
  // joint is 2.
  SimJoint rootJoint, axle, hang;
  axle.type = 10;  // a wheel joint
  axle.body1 = 2;  // less two with the bounding record: the chassis
  axle.body2 = 3;
  axle.crc = StringCRC("axle");
  axle.jointDepth = 1;
  axle.parms[0] = W(0.25f);
  hang.type = 1;
  hang.flags = 0x1;  // anchored to the world
  hang.body2 = 4;
  hang.offset1[1] = 5.0f;
  hang.crc = StringCRC("hang");
  hang.maxForce = 100.0f;
  d.joints = {rootJoint, axle, hang};

  SimController steering, gearbox, brake, motor;
  steering.type = 5;
  steering.body = 1;
  steering.crc = StringCRC("steering");
  steering.parms[1] = 1;  // one joint entry: the axle
  steering.parms[8] = 1;
  gearbox.type = 4;
  gearbox.body = 1;
  gearbox.crc = StringCRC("gearbox");
  // The simd constants are byte offsets, while parms counts 32-bit words, hence the division by 4:
  // byte 16 would be word 4.
  gearbox.parms[simd::kGearboxBody / 4] = 2;
  gearbox.parms[simd::kGearboxTorque / 4] = W(1.0f);
  gearbox.parms[simd::kGearboxNoofBodies / 4] = 1;
  brake.type = 6;
  brake.body = 0;  // taken as the first body
  brake.crc = StringCRC("brake");
  // The -4 is converted to a float first, so the stored word is the pattern of -4.0f, 0xC0800000,
  // and not the integer's 0xFFFFFFFC.
  brake.parms[simd::kBrakeBody / 4] = W(-4);  // taken as the first body
  brake.parms[simd::kBrakeReference / 4] = 1;
  brake.parms[simd::kBrakeNoofBodies / 4] = 1;
  motor.type = 3;
  // There is no body 99; the records end at 4.
  motor.body = 99;  // a motor makes no controller: its body is not followed
  d.controllers = {steering, gearbox, brake, motor};
  return d;
}

// Builds a figure of eleven parts from two tables, one of parts and one of links. The left and
// right limbs share their geometries, so seven geometries serve all the parts.
SimData SampleRagdollData() {
  SimData d;
  d.type = 1;
  d.crc = StringCRC("ragdoll");
  // An upright capsule of core height h and radius r centred on its body's origin.
  auto capsule = [](float r, float h, float mass) {
    SimGeometry g;
    g.type = 18;
    g.mass = mass;
    // Word 1 is lowered by half the core height to centre the capsule: a height of 0.2 gives -0.1.
    g.data[1] = W(-h / 2), g.data[3] = W(1.0f);
    g.data[7] = W(1.0f);
    g.data[8] = W(r), g.data[9] = W(h);
    return g;
  };
  // Uses the same words as the vehicle's spheres, 3 for 1.0 and 4 for the radius, and leaves the
  // type at its default.
  SimGeometry head;
  head.mass = 0.08f;
  head.data[3] = W(1.0f);
  head.data[4] = W(0.11f);
  // The third column of the parts table indexes this list: 0 pelvis, 1 chest, 2 head, 3 upper arm,
  // 4 lower arm, 5 thigh, 6 shin.
  d.geometries = {capsule(0.12f, 0.12f, 0.15f), capsule(0.15f, 0.2f, 0.25f),  head,
                  capsule(0.05f, 0.2f, 0.03f),  capsule(0.045f, 0.2f, 0.02f), capsule(0.07f, 0.22f, 0.1f),
                  capsule(0.06f, 0.22f, 0.05f)};
  struct Part {
    const char* name;
    const char* parent;
    int geometry;
    float x, y;
  };
  // Part i becomes body record i + 1, because the root is pushed first. The links count in record
  // numbers, so a part added in the middle shifts every later one.
  const Part parts[] = {
      {"pelvis", "", 0, 0, 1.15f},          {"chest", "pelvis", 1, 0, 1.6f},
      {"head", "chest", 2, 0, 2.0f},        {"upperarm_l", "chest", 3, -0.32f, 1.6f},
      {"upperarm_r", "chest", 3, 0.32f, 1.6f}, {"lowerarm_l", "upperarm_l", 4, -0.32f, 1.2f},
      {"lowerarm_r", "upperarm_r", 4, 0.32f, 1.2f}, {"thigh_l", "pelvis", 5, -0.1f, 0.75f},
      {"thigh_r", "pelvis", 5, 0.1f, 0.75f},   {"shin_l", "thigh_l", 6, -0.1f, 0.3f},
      {"shin_r", "thigh_r", 6, 0.1f, 0.3f},
  };
  SimBody root;
  root.geometry = -1;
  d.bodies.push_back(root);
  for (const Part& p : parts) {
    SimBody b;
    b.geometry = p.geometry;
    b.position[0] = p.x, b.position[1] = p.y;
    b.crc = StringCRC(p.name);
    b.childCrc = StringCRC(p.name);
    // The pelvis names no parent and gets 0.
    b.parentCrc = p.parent[0] ? StringCRC(p.parent) : 0;
    d.bodies.push_back(b);
  }
  // Each part hangs from its parent at an anchor between the two (record numbers: the root is 0).
  struct Link {
    int parent, child;
    float x, y;
    int depth;
  };
  const Link links[] = {{1, 2, 0, 1.34f, 1},      {2, 3, 0, 1.87f, 2},      {2, 4, -0.32f, 1.77f, 2},
                        {2, 5, 0.32f, 1.77f, 2},  {4, 6, -0.32f, 1.4f, 3},  {5, 7, 0.32f, 1.4f, 3},
                        {1, 8, -0.1f, 0.95f, 1},  {1, 9, 0.1f, 0.95f, 1},   {8, 10, -0.1f, 0.52f, 2},
                        {9, 11, 0.1f, 0.52f, 2}};
  // Fills joint 0, as the root does among the bodies, so the first link becomes joint 1.
  d.joints.push_back(SimJoint());
  for (const Link& l : links) {
    SimJoint j;
    j.type = 0;
    j.body1 = l.parent, j.body2 = l.child;
    j.jointDepth = l.depth;
    // These references stay valid because the loop adds joints only and the bodies no longer grow.
    const SimBody &a = d.bodies[(size_t)l.parent], &b = d.bodies[(size_t)l.child];
    // The anchor is stored once from each body's position. For the first link the anchor height is
    // 1.34, the pelvis is at 1.15 and the chest at 1.6, so the y offsets are 0.19 and -0.26.
    j.offset1[0] = l.x - a.position[0], j.offset1[1] = l.y - a.position[1];
    j.offset2[0] = l.x - b.position[0], j.offset2[1] = l.y - b.position[1];
    // The table has no root entry, so the child's record number less one finds its part: child 2
    // is parts[1], the chest. The joint takes the name of its child.
    j.crc = StringCRC(parts[l.child - 1].name);
    d.joints.push_back(j);
  }
  return d;
}

namespace {

/// A word of a parameter list: a number with a point or an exponent is a float, any other an integer
/// (decimal or hex), kept as its 32-bit pattern.
bool ReadWord(const std::string& token, uint32_t* out) {
  // The 0x test comes in because E is also a hex digit: 0x1E is the integer 30, while 1e3 is a
  // float. The point matters too: 5 is stored as 5, but 5.0 as 0x40A00000.
  if (token.find_first_of(".eE") != std::string::npos && token.compare(0, 2, "0x") != 0) {
    char* end = nullptr;
    const float f = strtof(token.c_str(), &end);
    // The number must use up the whole token, so 1.5x is refused.
    if (!end || *end) return false;
    *out = W(f);
    return true;
  }
  std::istringstream word(token);
  long long v = 0;
  // The range joins the signed and unsigned ones, so -1 and 0xFFFFFFFF give the same word. No
  // message is asked for here, as ReadWords makes its own.
  if (!ReadSourceInt(word, "word", INT32_MIN, UINT32_MAX, &v, nullptr)) return false;
  *out = (uint32_t)v;
  return true;
}

/// The words after ":" up to the end of the line, at most max.
bool ReadWords(std::istringstream& in, uint32_t* words, size_t max, std::string* why) {
  std::string token;
  size_t n = 0;
  while (in >> token) {
    // Tested before the word is stored, so one too many is refused instead of written past the
    // array. The caller's max must not exceed the array's size. An empty list is fine, and words
    // not given keep their defaults.
    if (n >= max) {
      *why = "more than " + std::to_string(max) + " parameter words";
      return false;
    }
    if (!ReadWord(token, &words[n++])) {
      *why = "bad parameter word " + token;
      return false;
    }
  }
  return true;
}

// A "-" in a source stands for no name and gives 0.
uint32_t NameCRC(const std::string& name) { return name == "-" ? 0 : StringCRC(name); }

/// A whole number of a field of type T; a 32-bit field also takes any 32-bit pattern (0xFFFFFFFF).
template <typename T>
bool ReadInt(std::istringstream& in, const char* field, T* out, std::string* why) {
  long long v = 0;
  // Fields narrower than 32 bits are held to their own range, so a uint8_t takes 0 to 255. In a
  // 32-bit field the value then passes through int32_t, so 0xFFFFFFFF becomes -1 in an int and
  // stays 0xFFFFFFFF in a uint32_t.
  const long long lo = sizeof(T) >= 4 ? INT32_MIN : (long long)std::numeric_limits<T>::min();
  const long long hi = sizeof(T) >= 4 ? UINT32_MAX : (long long)std::numeric_limits<T>::max();
  if (!ReadSourceInt(in, field, lo, hi, &v, why)) return false;
  *out = (T)(int32_t)v;
  return true;
}

// Stops at the first number that is missing or bad; those before it are already stored.
bool ReadVec(std::istringstream& in, const char* field, float* v, int n, std::string* why) {
  for (int k = 0; k < n; k++)
    if (!ReadSourceFloat(in, field, &v[k], why)) return false;
  return true;
}

}  // namespace

// Clears *data and then fills it directly, so after a failure it holds the records read up to that
// point. A record is added only once its line has been read in full.
bool ReadSimulationDataSource(const std::string& text, SimData* data, std::string* error) {
  *data = SimData();
  auto setting = [&](const std::string& key, std::istringstream& in, std::string* why) {
    std::string option;
    if (key == "type") return ReadInt(in, "type", &data->type, why);
    if (key == "flags") return ReadInt(in, "flags", &data->flags, why);
    if (key == "name") {
      std::string name;
      if (!(in >> name)) return false;
      data->crc = StringCRC(name);
      return true;
    }
    if (key == "geom") {
      SimGeometry g;
      if (!ReadInt(in, "geom type", &g.type, why) || !ReadSourceFloat(in, "geom mass", &g.mass, why) ||
          !ReadInt(in, "geom flags", &g.flags, why) || !ReadInt(in, "geom next", &g.nextComposite, why) ||
          !ReadVec(in, "geom offset", g.offset, 3, why))
        return false;
      // The colon must stand apart as a word of its own, and it is required here even when no
      // words follow.
      if (!(in >> option) || option != ":") {
        *why = "geom: \":\" before the primitive's words expected";
        return false;
      }
      if (!ReadWords(in, g.data, 44, why)) return false;
      data->geometries.push_back(g);
      return true;
    }
    if (key == "body") {
      SimBody b;
      std::string name;
      if (!(in >> name) || !ReadInt(in, "body geometry", &b.geometry, why) ||
          !ReadVec(in, "body position", b.position, 3, why))
        return false;
      b.crc = NameCRC(name);
      // Options may come in any order until the line ends, and a repeated one replaces the earlier
      // value.
      while (in >> option) {
        bool ok = true;
        if (option == "q") ok = ReadVec(in, "body q", b.orientation, 4, why);
        else if (option == "child" || option == "parent") {
          std::string node;
          ok = (bool)(in >> node);
          (option == "child" ? b.childCrc : b.parentCrc) = NameCRC(node);
        } else if (option == "material") ok = ReadInt(in, "body material", &b.material, why);
        else if (option == "flags") ok = ReadInt(in, "body flags", &b.flags, why);
        else if (option == "cog") ok = ReadVec(in, "body cog", b.cogOffset, 3, why);
        else if (option == "chassis") ok = ReadInt(in, "body chassis", &b.wheelChassisBody, why);
        else if (option == "exclude") {
          // All six numbers are needed; after a failure the && skips the remaining reads.
          for (uint8_t& e : b.exclude) ok = ok && ReadInt(in, "body exclude", &e, why);
        } else {
          *why = "body: unknown option " + option;
          return false;
        }
        if (!ok) return false;
      }
      data->bodies.push_back(b);
      return true;
    }
    if (key == "joint") {
      SimJoint j;
      std::string name;
      if (!(in >> name) || !ReadInt(in, "joint type", &j.type, why) || !ReadInt(in, "joint body1", &j.body1, why) ||
          !ReadInt(in, "joint body2", &j.body2, why) || !ReadInt(in, "joint depth", &j.jointDepth, why))
        return false;
      j.crc = NameCRC(name);
      // A colon ends the options, because ReadWords takes the rest of the line; the joint is then
      // added right there. The push after the loop serves lines without a colon.
      while (in >> option) {
        bool ok = true;
        if (option == "off1") ok = ReadVec(in, "joint off1", j.offset1, 3, why);
        else if (option == "off2") ok = ReadVec(in, "joint off2", j.offset2, 3, why);
        else if (option == "axis") ok = ReadVec(in, "joint axis", j.majorAxis, 3, why);
        else if (option == "flags") ok = ReadInt(in, "joint flags", &j.flags, why);
        else if (option == "maxforce") ok = ReadSourceFloat(in, "joint maxforce", &j.maxForce, why);
        else if (option == ":") return ReadWords(in, j.parms, 20, why) && (data->joints.push_back(j), true);
        else {
          *why = "joint: unknown option " + option;
          return false;
        }
        if (!ok) return false;
      }
      data->joints.push_back(j);
      return true;
    }
    if (key == "controller") {
      SimController c;
      std::string name;
      if (!(in >> name) || !ReadInt(in, "controller type", &c.type, why) || !ReadInt(in, "controller body", &c.body, why))
        return false;
      c.crc = NameCRC(name);
      // Unlike a geometry, a controller may leave out the colon and its words.
      if (in >> option) {
        if (option != ":") {
          *why = "controller: \":\" before the parameter words expected";
          return false;
        }
        if (!ReadWords(in, c.parms, 40, why)) return false;
      }
      data->controllers.push_back(c);
      return true;
    }
    *why = "unknown key " + key;
    return false;
  };
  return ReadSourceSettings(text, setting, error);
}

bool CompileSimulationDataSources(std::vector<PackageFile>* files, std::string* error) {
  auto compile = [](const PackageFile& f, std::string* why) -> std::vector<uint8_t> {
    SimData d;
    if (!ReadSimulationDataSource(std::string(f.data.begin(), f.data.end()), &d, why)) return {};
    // A source without a name line is named after its file. The 9 is the length of ".simd.txt", so
    // car.simd.txt gives the CRC of car.
    if (!d.crc) d.crc = StringCRC(f.name.substr(0, f.name.size() - 9));
    return BuildSimulationData(d);
  };
  return CompileSources(files, ".simd.txt", "SIMD", compile, error);
}

}  // namespace qftools
