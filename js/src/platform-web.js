// How a browser (or a worker) has a module's .wasm file (src/load.js;
// tools/build.mjs puts platform-node.js in its place in the Node entries):
// fetched and compiled as it streams in; never at once (a page cannot
// wait for a file), where the embedded copy serves.
export const readModule = () => null;

export async function fetchModule(url, signal) {
  const response = await fetch(url, { signal });
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  // Streaming needs the file served as application/wasm.
  if (WebAssembly.compileStreaming && /^application\/wasm\b/.test(response.headers.get('content-type') ?? ''))
    return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}
