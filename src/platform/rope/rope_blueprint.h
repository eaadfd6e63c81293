#pragma once
// A rope blueprint: the particles and structural elements of a rope, made
// from a BlueprintPath, that a RopeActor loads into a RopeSolver.
//
// Generation places particles evenly by arc length along the path, about
// `thickness / resolution` apart (the path's length divided into whole
// elements of at most that length), from the first control point to the
// last. Each particle takes its mass, thickness, colour and collision filter
// from the control points around it. `pooledParticles` spare particles follow
// the active ones; a RopeCursor turns them into rope when it lengthens it.
//
// Generate() is a task that may span frames: it builds kParticlesPerFrame
// particles per frame, so a long rope does not stall one. Await it from a
// task (co_await blueprint.Generate()); the blueprint must outlive the task.
// GenerateNow() does the whole of it at once.
#include <vector>

#include "platform/base/math.h"
#include "platform/rope/blueprint_path.h"
#include "platform/rope/rope_element.h"
#include "platform/scene/task.h"

namespace eng {

class RopeBlueprint {
public:
    static constexpr int kParticlesPerFrame = 256;

    // Settings, read when generating.
    float resolution = 0.5f;  // particles per `thickness` of rope length
    float thickness = 0.1f;   // rope diameter where control points have thickness 1
    int pooledParticles = 100;
    BlueprintPath path;

    Task Generate();
    void GenerateNow();
    bool isGenerated() const { return generated_; }
    bool isGenerating() const { return generating_; }

    // The result, by blueprint particle index: the active particles in order
    // from the path's start to its end, then the pooled ones. Positions are in
    // the path's frame.
    std::vector<Vec3> positions;
    std::vector<float> invMasses;
    std::vector<float> radii;
    std::vector<Color> colors;
    std::vector<RopeCollisionFilter> filters;
    std::vector<RopeElement> elements;  // between active particles, start to end

    int activeParticleCount() const { return activeCount_; }
    int particleCount() const { return static_cast<int>(positions.size()); }
    // The spacing a cursor gives the particles it adds.
    float interParticleDistance() const { return spacing_; }
    // Sum of the elements' rest lengths: the path's length.
    float restLength() const;

private:
    // Generation in three parts, so that the task and GenerateNow share them.
    void begin();
    void buildParticles(int from, int to);
    void finish();
    // Where arc length `s` falls on the path: span and curve parameter.
    void locate(float s, int& span, float& t) const;

    std::vector<float> arc_;  // cumulative length at each sample of the path
    int samplesPerSpan_ = 0;
    float length_ = 0;
    float elementLength_ = 0;
    float spacing_ = 0;
    int activeCount_ = 0;
    bool generated_ = false;
    bool generating_ = false;
};

}  // namespace eng
