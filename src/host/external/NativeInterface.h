#pragma once
/* The C interface between the runtime and the native side of an extension compiled into the
 * binary.
 *
 * An extension exports an initializer and a finalizer. The runtime calls the initializer once,
 * when the first context of the extension is created; it hands back the extension's data and the
 * context initializer and finalizer. Each new context gets its table of named functions from the
 * context initializer. A script-side call by name reaches the function with the context, the
 * function's data and the arguments.
 *
 * Objects (NXObject) stand for script values. Those a function receives or makes are valid until
 * the function returns; making one outside a native call fails with NX_ILLEGAL_STATE. A function
 * returns NULL for "nothing", which the script side receives as null.
 *
 * Strings are UTF-8 byte sequences with an explicit length that counts no terminating zero; a
 * string handed out is also followed by a zero byte in memory, which its length does not count.
 *
 * Status events (a code text and a level text) are queued for the context's script object and
 * delivered on a later turn of the runtime, one at a time and in the order queued; never inside
 * the call that queued them. Events for a context disposed by then are dropped.
 *
 * Every call returns a result code; the out parameters are only written on NX_OK. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NXObjectRecord* NXObject;
typedef struct NXContextRecord* NXContext;

typedef enum NXResult {
    NX_OK = 0,
    NX_NO_SUCH_NAME = 1,      /* no class or property of that name */
    NX_INVALID_OBJECT = 2,    /* the object handle is not (or no longer) valid */
    NX_TYPE_MISMATCH = 3,     /* the value is not of the kind asked for */
    NX_SCRIPT_ERROR = 4,      /* the script side raised an error */
    NX_INVALID_ARGUMENT = 5,  /* a required input is missing or malformed */
    NX_ILLEGAL_STATE = 6      /* no native call is running, or the context is gone */
} NXResult;

typedef NXObject (*NXFunction)(NXContext ctx, void* functionData, uint32_t argc, NXObject argv[]);

typedef struct NXNamedFunction {
    const char* name; /* UTF-8, zero-terminated */
    void* functionData;
    NXFunction function;
} NXNamedFunction;

typedef void (*NXContextInitializer)(void* extData, const char* contextType, NXContext ctx,
                                     uint32_t* numFunctionsToSet, const NXNamedFunction** functionsToSet);
typedef void (*NXContextFinalizer)(NXContext ctx);
typedef void (*NXInitializer)(void** extDataToSet, NXContextInitializer* ctxInitializerToSet,
                              NXContextFinalizer* ctxFinalizerToSet);
typedef void (*NXFinalizer)(void* extData);

/* An object of the named script class, made without constructor arguments (argc must be 0). A
 * class "Vector.<Name>" makes a typed list whose elements are Name objects or null. */
NXResult NXNewObject(const char* className, uint32_t argc, NXObject argv[], NXObject* object,
                     NXObject* thrownException);
NXResult NXSetObjectProperty(NXObject object, const char* propertyName, NXObject value, NXObject* thrownException);

NXResult NXNewObjectFromUTF8(uint32_t length, const uint8_t* text, NXObject* object);
NXResult NXNewObjectFromBool(uint32_t value, NXObject* object);
NXResult NXNewObjectFromInt32(int32_t value, NXObject* object);
NXResult NXNewObjectFromDouble(double value, NXObject* object);

NXResult NXGetObjectAsUTF8(NXObject object, uint32_t* length, const uint8_t** text);
NXResult NXGetObjectAsDouble(NXObject object, double* value);
NXResult NXGetObjectAsBool(NXObject object, uint32_t* value);
NXResult NXGetObjectAsInt32(NXObject object, int32_t* value);

NXResult NXSetArrayLength(NXObject arrayOrVector, uint32_t length);
NXResult NXSetArrayElementAt(NXObject arrayOrVector, uint32_t index, NXObject value);

/* Both texts are zero-terminated UTF-8. */
NXResult NXDispatchStatusEventAsync(NXContext ctx, const uint8_t* code, const uint8_t* level);

#ifdef __cplusplus
}
#endif
