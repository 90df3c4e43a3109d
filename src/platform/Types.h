#pragma once
// Small value types of the platform layer: rectangles with exclusive right
// and bottom edges (for the geometry code, where they keep off-by-ones away),
// and sets of enumerated values.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include <QPoint>
#include <QRect>

// Right and Bottom lie just outside the rectangle (unlike QRect).
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  friend bool operator==(const TRect&, const TRect&) = default;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(const QPoint& p) const {
    return p.x() >= Left && p.x() < Right && p.y() >= Top && p.y() < Bottom;
  }
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  static TRect FromQRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
};

// A set of enumerated values whose ordinals are the bit numbers.
template <typename E>
class TSet {
  static_assert(std::is_enum_v<E>);

 public:
  using Bits = uint32_t;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) FBits |= Bit(v);
  }
  static constexpr TSet FromBits(Bits b) {
    TSet s;
    s.FBits = b;
    return s;
  }

  constexpr bool Contains(E v) const { return (FBits & Bit(v)) != 0; }
  constexpr TSet& Include(E v) { FBits |= Bit(v); return *this; }
  constexpr TSet& Exclude(E v) { FBits &= ~Bit(v); return *this; }
  constexpr TSet& Set(E v, bool on) { return on ? Include(v) : Exclude(v); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr Bits ToBits() const { return FBits; }

  constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  static constexpr Bits Bit(E v) { return Bits(1) << static_cast<unsigned>(v); }
  Bits FBits = 0;
};
