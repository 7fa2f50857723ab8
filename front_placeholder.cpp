// Keeps the front-end library non-empty while it has no other source.
namespace zv::front {
void Placeholder() {}
}  // namespace zv::front
