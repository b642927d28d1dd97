#pragma once
// The engine's classes by name, for headers that only refer to them.

namespace pitstop {

class Engine;
class Component;
class GameObject;
class Registry;
struct TypeInfo;
struct OperationInfo;
struct TaskRoot;
template<class T>
class Task;

}
