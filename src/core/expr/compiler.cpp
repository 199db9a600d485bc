/*
 * Lowers a parsed expression to instructions by walking its tree from the root, operands before
 * the operation that uses them. Each step returns an operand that says where the value lives: a
 * scalar, an input array or a register. Work on known constants is done during compilation, work
 * on slot-dependent scalars goes to a prologue, and the rest becomes block code. Registers are
 * recycled as soon as their value is consumed, and a static complex flag travels with each operand
 * to choose the arithmetic and reject unsuitable arguments.
 */
#include "core/expr/compiler.h"
#include "base/excerpt.h"

#include "core/expr/scalar_ops.h"
#include "base/error.h"

#include <algorithm>

namespace velorim::expr {

namespace {

// Powers by a small whole exponent become multiplications, the way array libraries do it.
struct PowerShortcut {
    double exponent;
    Opcode first;
    // Set when the reciprocal of the first result is still to be taken: x^-2 at x = 4 gives 16,
    // then 0.0625.
    bool then_reciprocal;
};
const PowerShortcut kPowerShortcuts[] = {
    {2.0, Opcode::Square, false},
    {3.0, Opcode::Cube, false},
    {-1.0, Opcode::Reciprocal, false},
    {-2.0, Opcode::Square, true},
};

// Callers pass nothing but two-operand node kinds; an unlisted kind would silently come out as
// Power, so a new binary node needs its own case.
Opcode binary_opcode(NodeKind kind) {
    switch (kind) {
        case NodeKind::Add: return Opcode::Add;
        case NodeKind::Subtract: return Opcode::Subtract;
        case NodeKind::Multiply: return Opcode::Multiply;
        case NodeKind::Divide: return Opcode::Divide;
        default: return Opcode::Power;
    }
}

// Good for one compilation: run moves the program out, and the parsed tree and resolver are held
// by reference, so they must outlive it.
class Compiler {
public:
    Compiler(const ParsedExpression& parsed, const NameResolver& resolve, std::uint32_t slot_count)
        : parsed_(parsed), resolve_(resolve) {
        // Slots are added before anything else, so with three slots they occupy scalars 0 to 2 and
        // the first constant gets 3. Their zero is a placeholder and they are marked unknown,
        // which keeps it from being folded into a result.
        for (std::uint32_t i = 0; i < slot_count; ++i) {
            program_.slot_scalars.push_back(add_scalar({}, false));
        }
    }

    Program run() {
        if (!parsed_.ok()) throw Error(parsed_.error);
        program_.result = compile(parsed_.root);
        program_.register_count = register_high_water_;
        return std::move(program_);
    }

private:
    const ParsedExpression& parsed_;
    const NameResolver& resolve_;
    Program program_;
    // Runs parallel to program_.scalars; add_scalar is the one place that extends both.
    std::vector<bool> scalar_known_;  // false for slots and what depends on them
    std::vector<std::uint32_t> free_registers_;
    // Number of registers created so far, which equals the most ever held at once because a new
    // one is made only when the free list is empty.
    std::uint32_t register_high_water_ = 0;

    std::uint32_t add_scalar(std::complex<double> value, bool known) {
        program_.scalars.push_back(value);
        scalar_known_.push_back(known);
        return static_cast<std::uint32_t>(program_.scalars.size() - 1);
    }

    // The complex flag follows the value, so a complex number with zero imaginary part is treated
    // as real.
    Operand constant(std::complex<double> value) {
        return Operand{OperandKind::Scalar, add_scalar(value, true), value.imag() != 0.0};
    }

    bool is_known(const Operand& o) const { return o.kind == OperandKind::Scalar && scalar_known_[o.index]; }

    // Scalars and inputs own no register. Each register operand must be released once, or two live
    // values could share it.
    void release(const Operand& o) {
        if (o.kind == OperandKind::Register) free_registers_.push_back(o.index);
    }

    std::uint32_t take_register() {
        if (!free_registers_.empty()) {
            const std::uint32_t r = free_registers_.back();
            free_registers_.pop_back();
            return r;
        }
        return register_high_water_++;
    }

    // Chooses among three outcomes by operand kind: fold now, compute once in the prologue, or
    // compute per block. In the prologue dst is a scalar index, in the block code a register
    // index.
    Operand emit(Opcode op, std::initializer_list<Operand> args) {
        Instruction in{op, false, static_cast<std::uint8_t>(args.size()), 0, {}};
        std::copy(args.begin(), args.end(), in.args.begin());
        // Spherical harmonics are complex even for real arguments, while Abs of a complex value
        // comes back real. The flag depends on the operation and not on the number, so a product
        // of two complex constants stays complex even if its imaginary part is zero.
        in.complex = op == Opcode::SphHarm || std::any_of(args.begin(), args.end(), [](const Operand& o) { return o.complex; });
        const bool result_complex = in.complex && op != Opcode::Abs;

        const bool all_scalar = std::all_of(args.begin(), args.end(), [](const Operand& o) { return o.kind == OperandKind::Scalar; });
        if (all_scalar) {
            const bool known = std::all_of(args.begin(), args.end(), [&](const Operand& o) { return is_known(o); });
            if (known) {
                // Four is the largest operand count emitted in this class.
                std::complex<double> values[4];
                for (std::size_t k = 0; k < args.size(); ++k) values[k] = program_.scalars[in.args[k].index];
                const std::complex<double> r = apply_scalar(op, in.complex, values);
                return Operand{OperandKind::Scalar, add_scalar(r, true), result_complex};
            }
            in.dst = add_scalar({}, false);
            program_.prologue.push_back(in);
            return Operand{OperandKind::Scalar, in.dst, result_complex};
        }
        // Operands are released before the destination is taken, so the result may land in one of
        // them. For (x+1)*(x+2) the sums use registers 0 and 1, and the product reuses 1; the
        // operation must therefore tolerate writing over its own input.
        for (const Operand& o : args) release(o);
        in.dst = take_register();
        program_.code.push_back(in);
        return Operand{OperandKind::Register, in.dst, result_complex};
    }

    Operand compile(std::uint32_t index) {
        const Node& node = parsed_.nodes[index];
        switch (node.kind) {
            case NodeKind::Number: return constant(node.number);
            case NodeKind::Name: return compile_name(node.name);
            case NodeKind::Call: return compile_call(node);
            case NodeKind::Negate: return emit(Opcode::Negate, {compile(node.args[0])});
            case NodeKind::Power: return compile_power(node);
            default: {
                const Operand a = compile(node.args[0]);
                const Operand b = compile(node.args[1]);
                return emit(binary_opcode(node.kind), {a, b});
            }
        }
    }

    Operand compile_power(const Node& node) {
        const Operand base = compile(node.args[0]);
        const Operand exponent = compile(node.args[1]);
        // A shortcut needs a real, non-scalar base and an exponent fixed at compile time. A slot
        // exponent does not qualify even if it will hold 2, but a constant expression such as 1+1
        // does, because it was folded to 2 first.
        if (base.kind != OperandKind::Scalar && !base.complex && is_known(exponent) && !exponent.complex) {
            const double p = program_.scalars[exponent.index].real();
            if (p == 1.0) return base;
            for (const auto& shortcut : kPowerShortcuts) {
                if (p != shortcut.exponent) continue;
                const Operand r = emit(shortcut.first, {base});
                return shortcut.then_reciprocal ? emit(Opcode::Reciprocal, {r}) : r;
            }
        }
        return emit(Opcode::Power, {base, exponent});
    }

    Operand compile_name(const std::string& name) {
        const NameBinding b = resolve_(name);
        switch (b.kind) {
            case NameBinding::Kind::Number: return constant(b.number);
            // A slot is always real, and each use refers to the same scalar, so a value set at run
            // time reaches them all.
            case NameBinding::Kind::Slot: return Operand{OperandKind::Scalar, program_.slot_scalars[b.index], false};
            case NameBinding::Kind::Input: return Operand{OperandKind::Input, b.index, b.complex};
            case NameBinding::Kind::Function:
                throw Error("a função " + excerpt(name) + " precisa de argumentos entre parênteses");
            default: throw binding_error(name, b);
        }
    }

    static Error binding_error(const std::string& name, const NameBinding& b) {
        if (b.kind == NameBinding::Kind::Text) return Error("o parâmetro " + excerpt(name) + " é um texto, não um número");
        if (b.kind == NameBinding::Kind::Unresolved) {
            return Error("parâmetro não resolvido: " + excerpt(name) + (b.reason.empty() ? "" : " (" + b.reason + ")"));
        }
        return Error("nome não definido: " + excerpt(name));
    }

    Operand compile_call(const Node& node) {
        const NameBinding b = resolve_(node.name);
        if (b.kind == NameBinding::Kind::Undefined) throw Error("nome não definido: " + excerpt(node.name));
        if (b.kind != NameBinding::Kind::Function) throw Error(node.name + " não é uma função");
        const int given = static_cast<int>(node.args.size());
        // This check also bounds the array below: an arity in the name table must not exceed four.
        if (given != b.function.arity) {
            throw Error("número errado de argumentos para " + node.name + ": esperados " +
                        std::to_string(b.function.arity) + ", recebidos " + std::to_string(given));
        }
        Operand args[4];
        // Arguments are compiled before their kinds are checked, so an error inside an argument is
        // reported ahead of one about the call itself.
        for (int k = 0; k < given; ++k) args[k] = compile(node.args[static_cast<std::size_t>(k)]);
        switch (b.function.opcode) {
            case Opcode::Legendre:
                require_single(node.name, "a ordem n", args[0]);
                require_real(node.name, {args[0], args[1]});
                return emit(Opcode::Legendre, {args[0], args[1]});
            case Opcode::Bessel:
                require_real(node.name, {args[0], args[1]});
                return emit(Opcode::Bessel, {args[0], args[1]});
            case Opcode::SphHarm:
                require_single(node.name, "a ordem m", args[0]);
                require_single(node.name, "o grau n", args[1]);
                require_real(node.name, {args[0], args[1], args[2], args[3]});
                return emit(Opcode::SphHarm, {args[0], args[1], args[2], args[3]});
            // Passes a single argument, so a function with more than one needs its own case above.
            default: return emit(b.function.opcode, {args[0]});
        }
    }

    // Accepts constants, slots and anything computed from them alone, since those remain scalars;
    // a value that varies with an input array is refused.
    static void require_single(const std::string& function, const char* what, const Operand& o) {
        if (o.kind != OperandKind::Scalar) {
            throw Error(function + ": " + what + " deve ser um único número, não um conjunto de valores");
        }
    }

    // Tests the static flag, so abs of a complex array is accepted while a complex array whose
    // imaginary parts are all zero is not.
    static void require_real(const std::string& function, std::initializer_list<Operand> args) {
        for (const Operand& o : args) {
            if (o.complex) throw Error(function + " não aceita argumentos complexos");
        }
    }
};

}  // namespace

Program compile(const ParsedExpression& parsed, const NameResolver& resolve, std::uint32_t slot_count) {
    return Compiler(parsed, resolve, slot_count).run();
}

}  // namespace velorim::expr
